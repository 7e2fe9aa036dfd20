; The Windows installer, made on Debian with makensis (CMake target quillmora_installer; README, "Building on
; Windows"). It installs for the current user only, without administrator rights: the programs into
; %LOCALAPPDATA%\Programs\QuillMora, an entry in the Start menu, and the uninstaller with its entry in "Apps".
; Silent with /S, as the tests under Wine run it.
;   makensis -DVERSION=2.0.1 -DWINDOW_EXE=... -DCONSOLE_EXE=... -DICON=... -DLICENSE=.../LICENSE -DOUTFILE=...setup.exe
;            quillmora.nsi
; A 64-bit installer for the 64-bit programs (and for Wine without its 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "FileFunc.nsh"
!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QuillMora"
!define IMAGEMAGICK_KEY "SOFTWARE\ImageMagick\Current"

Name "QuillMora"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\QuillMora"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillmora-window.exe"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; The version in the installer's file properties; the programs carry their own version resource.
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "QuillMora"
VIAddVersionKey /LANG=${LANG_GERMAN} "CompanyName" "QuillMora-Team"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "© QuillMora-Team 12/2026"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "QuillMora Setup"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"

Function .onInit
  SetShellVarContext current
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; The conversion needs ImageMagick; QuillMora finds it as the installer of imagemagick.org leaves it: in the
; registry, or magick.exe on the PATH. Without it the galleries are written, but no pictures are made. A silent
; install only notes it in its log.
Function CheckImageMagick
  ReadRegStr $0 HKLM "${IMAGEMAGICK_KEY}" "BinPath"
  StrCmp $0 "" 0 found
  SetRegView 32
  ReadRegStr $0 HKLM "${IMAGEMAGICK_KEY}" "BinPath"
  SetRegView 64
  StrCmp $0 "" 0 found
  SearchPath $0 "magick.exe"
  StrCmp $0 "" 0 found
  DetailPrint "ImageMagick wurde nicht gefunden: https://imagemagick.org"
  MessageBox MB_OK|MB_ICONINFORMATION "ImageMagick wurde nicht gefunden.$\n$\nQuillMora schreibt die Galerien \
      auch ohne, aber die Vorschaubilder und Kopien macht ImageMagick. Sie bekommen es bei$\n$\n\
      https://imagemagick.org$\n$\n(die Windows-Version; QuillMora findet magick.exe und, mit der Option \
      $\"Install legacy utilities (e.g. convert)$\", auch convert.exe)." /SD IDOK
  Return
  found:
  DetailPrint "ImageMagick: $0"
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "/oname=quillmora-window.exe" "${WINDOW_EXE}"
  File "/oname=quillmora.exe" "${CONSOLE_EXE}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\QuillMora.lnk" "$INSTDIR\quillmora-window.exe" "" "$INSTDIR\quillmora-window.exe" 0 \
      SW_SHOWNORMAL "" "Fotogalerien aus einem Ordner mit JPEG-Bildern"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "QuillMora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "QuillMora-Team"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quillmora-window.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  Call CheckImageMagick
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\QuillMora.lnk"
  Delete "$INSTDIR\quillmora-window.exe"
  Delete "$INSTDIR\quillmora.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The conversion runner's lock files.
  RMDir /r "$LOCALAPPDATA\QuillMora"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
