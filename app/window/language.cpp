#include "app/window/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quillmora {

void LoadLanguage(QCoreApplication& app) {
  // German in every locale, LANG=C included: the form's texts are German. English is asked for by name.
  const bool english = qEnvironmentVariable("QUILLMORA_LANGUAGE").startsWith(QLatin1String("en"));
  const QString language = english ? QStringLiteral("en") : QStringLiteral("de");
  QLocale::setDefault(QLocale(english ? QLocale::English : QLocale::German));
  auto* toolkit = new QTranslator(&app);
  if (toolkit->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(toolkit);
  }
  if (!english) return;
  auto* own = new QTranslator(&app);
  if (own->load(QStringLiteral(":/i18n/quillmora_en.qm"))) QCoreApplication::installTranslator(own);
}

}  // namespace quillmora
