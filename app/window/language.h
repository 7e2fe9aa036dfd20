#pragma once
// The window's language: German, unless the environment asks for English (QUILLMORA_LANGUAGE=en).
class QCoreApplication;

namespace quillmora {

/// Installs the translations for the language the user asked for in `app`: the program's own (English only; the
/// source texts are German) and the toolkit's (its buttons and dialogs). Call once, after the application exists.
void LoadLanguage(QCoreApplication& app);

}  // namespace quillmora
