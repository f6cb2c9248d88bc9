; The Windows installer: a per-user install, no administrator rights, into
; %LOCALAPPDATA%\Programs\Ledrovo, with a Start-menu shortcut and an entry under Apps & features.
; The uninstaller removes the program and keeps what the user made: the data folders, the ledger
; and the log beside the program (which keeps them there because the user can write its folder),
; and the settings under HKCU\Software\Ledrovo. /S installs or uninstalls silently.
; Built by scripts/package:
;   makensis -DVERSION=1.0.0 -DPROGRAM_DIR=<Windows program folder> -DREADME=<README.txt>
;            -DOUT_FILE=<setup.exe> packaging/ledrovo.nsi

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ledrovo"

Name "Ledrovo"
OutFile "${OUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\Ledrovo"
; A second install goes where the first one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "ledrovo.ico"
UninstallIcon "ledrovo.ico"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Ledrovo"
VIAddVersionKey /LANG=1033 "CompanyName" "Quentarix"
VIAddVersionKey /LANG=1033 "FileDescription" "Ledrovo ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Quentarix"

!include MUI2.nsh
!define MUI_ICON "ledrovo.ico"
!define MUI_UNICON "ledrovo.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\ledrovo.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Ledrovo"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}/ledrovo.exe"
  File "${PROGRAM_DIR}/ledrovo.com"
  File "${PROGRAM_DIR}/*.format"
  File "${PROGRAM_DIR}/sources.ini"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Ledrovo.lnk" "$INSTDIR\ledrovo.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Ledrovo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quentarix"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ledrovo.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\ledrovo.exe"
  Delete "$INSTDIR\ledrovo.com"
  Delete "$INSTDIR\*.format"
  Delete "$INSTDIR\sources.ini"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: the data folders, ledger.db and ledrovo.log stay with the folder.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Ledrovo.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
