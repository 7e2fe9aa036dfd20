#pragma once
// The form part's texts as the window shows them: translated in their context, then filled.
#include <QString>
#include <QStringList>
#include <vector>

#include "app/form/form_text.h"

namespace quillmora {

/// The text in the loaded translation (German when there is none), its translatable arguments too.
QString Translated(const FormText& text);

/// Each text as Translated.
QStringList Translated(const std::vector<FormText>& texts);

/// A bare source text of the form part, translated.
QString Translated(const char* source);

}  // namespace quillmora
