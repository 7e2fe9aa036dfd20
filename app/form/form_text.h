#pragma once
// The form's texts for people: German source texts that a window translates at display time (context "Form"), with
// their arguments filled in after the translation. The translation tools find the texts by QT_TRANSLATE_NOOP; where
// Qt is absent the macro is the text itself.
#include <string>
#include <string_view>
#include <vector>

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, text) text
#endif

namespace quillmora {

/// The translation context of every text of the form part.
inline constexpr const char* kFormContext = "Form";

/// One argument of a text: a name or number as it is shown (control characters escaped), or, when `translatable`,
/// a source text of its own (a field's label).
struct FormArg {
  FormArg(std::string value, bool translatable = false) : text(std::move(value)), translatable(translatable) {}
  FormArg(const char* value, bool translatable = false) : text(value), translatable(translatable) {}
  std::string text;
  bool translatable;
};

struct FormText {
  const char* source = "";    ///< German, UTF-8, with %1, %2 ... where the arguments go
  std::vector<FormArg> args;  ///< UTF-8
};

/// `text` with %1 ... %9 replaced by `args` in one pass, so that "%2" inside an argument stays as it is.
std::string Fill(std::string_view text, const std::vector<std::string>& args);

/// The text in German: the source with its arguments (translatable ones in their German source form).
std::string German(const FormText& text);

/// A program's own text (ImageMagick's message, the system's reason) for the details of a window: its line ends
/// ("\r\n", "\n", "\r") become "\n", every other control character is written out.
std::string ShownDetail(std::string_view text);

}  // namespace quillmora
