; The per-user Windows installer: no administrator rights, the program in
; %LOCALAPPDATA%\Programs\<product>, a Start menu shortcut and the entry in
; the user's list of installed programs. Built by packaging/windows/CMakeLists.txt
; with makensis, which defines:
;   PRODUCT_NAME PACKAGE_NAME APP_ID VERSION PUBLISHER HOMEPAGE
;   PROGRAM (the built ixel-desktop.exe) ICON OUTFILE
;   WEBVIEW2_BOOTSTRAPPER (optional: the runtime's bootstrapper, embedded and
;   run when the runtime is missing)
;
; A running copy is asked to quit through the program's own single-instance
; channel (the new program run with --quit, which returns once the copy has
; ended, bounded) before anything is replaced; when it does not end, nothing
; is changed. The program's own choices (its start-at-log-in value, its
; profile) are left as they are.
;
; Silent mode: /S. The uninstaller also takes /REMOVEPROFILE, which removes
; the program's profile (settings and web data) as its page's check box does.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define EXE "ixel-desktop.exe"
; The new program before it replaces the old one, with an .exe name so that
; it can be run to ask a running copy to quit.
!define STAGED_EXE "ixel-desktop.new.exe"
!define OLD_EXE "ixel-desktop.old.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
; The program's start at log-in (its Run value, named after the product) and
; the switch-off the system's start-up settings record for it.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define STARTUP_APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
; The WebView2 runtime's client record (its stable channel), per machine
; (EdgeUpdate is a 32-bit program) or per user.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://developer.microsoft.com/microsoft-edge/webview2/"

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT_NAME}"
; An upgrade goes where the program is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT_NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT_NAME} installer"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT_NAME}"
!define MUI_UNCOMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Ends the installer or uninstaller with status 2 after saying why (a box,
; or only the status in silent mode).
!macro FAIL_WITH TEXT
  DetailPrint "${TEXT}"
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
  SetErrorLevel 2
  Abort
!macroend

!define QUIT_FAILED "${PRODUCT_NAME} is running and did not quit. Quit it from its tray menu and try again."

; Runs PROGRAM --quit: a running copy ends, and the call returns once it has
; (or after the program's bound). $0 is "0" when no copy runs any more.
!macro ASK_RUNNING_COPY_TO_QUIT PROGRAM
  ClearErrors
  ExecWait '"${PROGRAM}" --quit' $0
  ${If} ${Errors}
    StrCpy $0 "not started"
  ${EndIf}
!macroend

Function WebView2Runtime
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 != ""
  ${AndIf} $0 != "0.0.0.0"
    DetailPrint "WebView2 runtime $0 found"
    Return
  ${EndIf}
!ifdef WEBVIEW2_BOOTSTRAPPER
  DetailPrint "Installing the Microsoft Edge WebView2 runtime"
  File "/oname=$PLUGINSDIR\MicrosoftEdgeWebview2Setup.exe" "${WEBVIEW2_BOOTSTRAPPER}"
  ExecWait '"$PLUGINSDIR\MicrosoftEdgeWebview2Setup.exe" /silent /install' $0
  ${If} $0 == 0
    Return
  ${EndIf}
!endif
  DetailPrint "The Microsoft Edge WebView2 runtime is missing"
  MessageBox MB_OK|MB_ICONEXCLAMATION "${PRODUCT_NAME} needs the Microsoft Edge WebView2 runtime, which is not \
    installed. Get it from ${WEBVIEW2_DOWNLOAD} (the Evergreen runtime); ${PRODUCT_NAME} starts once it is \
    there." /SD IDOK
FunctionEnd

Section "${PRODUCT_NAME}"
  InitPluginsDir
  Call WebView2Runtime

  ; The new program first, beside the old one: run to end a running copy,
  ; then put in the old one's place.
  CreateDirectory "$INSTDIR"
  SetOutPath "$INSTDIR"
  ClearErrors
  File "/oname=${STAGED_EXE}" "${PROGRAM}"
  ${If} ${Errors}
    Delete "$INSTDIR\${STAGED_EXE}"
    SetOutPath "$PLUGINSDIR"
    RMDir "$INSTDIR"
    !insertmacro FAIL_WITH "Cannot write to $INSTDIR."
  ${EndIf}
  !insertmacro ASK_RUNNING_COPY_TO_QUIT "$INSTDIR\${STAGED_EXE}"
  ${If} $0 != 0
    Delete "$INSTDIR\${STAGED_EXE}"
    SetOutPath "$PLUGINSDIR"
    RMDir "$INSTDIR"
    !insertmacro FAIL_WITH "${QUIT_FAILED}"
  ${EndIf}

  Delete "$INSTDIR\${OLD_EXE}"
  ClearErrors
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    Rename "$INSTDIR\${EXE}" "$INSTDIR\${OLD_EXE}"
  ${EndIf}
  ${IfNot} ${Errors}
    Rename "$INSTDIR\${STAGED_EXE}" "$INSTDIR\${EXE}"
    ${If} ${Errors}
      Rename "$INSTDIR\${OLD_EXE}" "$INSTDIR\${EXE}"
      SetErrors
    ${EndIf}
  ${EndIf}
  ${If} ${Errors}
    Delete "$INSTDIR\${STAGED_EXE}"
    !insertmacro FAIL_WITH "Cannot replace $INSTDIR\${EXE}; the installed ${PRODUCT_NAME} is left as it was."
  ${EndIf}
  Delete "$INSTDIR\${OLD_EXE}"

  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT_NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" \
    "${PRODUCT_NAME}, the desktop companion of the Ixel voice assistant"

  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${EXE}",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $1
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "un.${PRODUCT_NAME}" UN_PROGRAM
  SectionIn RO
  ; Not in the folder it removes (a process's current folder cannot go).
  SetOutPath "$TEMP"
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    !insertmacro ASK_RUNNING_COPY_TO_QUIT "$INSTDIR\${EXE}"
    ${If} $0 != 0
      !insertmacro FAIL_WITH "${QUIT_FAILED}"
    ${EndIf}
  ${EndIf}
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\${STAGED_EXE}"
  Delete "$INSTDIR\${OLD_EXE}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  ; The per-user programs folder too, when nothing else is installed there.
  RMDir "$LOCALAPPDATA\Programs"
  Delete "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT_NAME}"
  DeleteRegValue HKCU "${STARTUP_APPROVED_KEY}" "${PRODUCT_NAME}"
SectionEnd

Section /o "un.Your ${PRODUCT_NAME} settings and web data" UN_PROFILE
  RMDir /r "$LOCALAPPDATA\${PACKAGE_NAME}"
SectionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVEPROFILE" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${UN_PROFILE} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
