#include "app/window/form_text_qt.h"

#include <QCoreApplication>

#include "app/window/qt_text.h"

namespace quillmora {

QString Translated(const char* source) { return QCoreApplication::translate(kFormContext, source); }

QString Translated(const FormText& text) {
  std::vector<std::string> args;
  for (const FormArg& arg : text.args)
    args.push_back(arg.translatable ? ToUtf8(Translated(arg.text.c_str())) : arg.text);
  // Filled after the translation, so a translator may move the arguments; the names in them stay as they are.
  return ToQString(Fill(ToUtf8(Translated(text.source)), args));
}

QStringList Translated(const std::vector<FormText>& texts) {
  QStringList lines;
  for (const FormText& text : texts) lines << Translated(text);
  return lines;
}

}  // namespace quillmora
