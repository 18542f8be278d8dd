; Kelvaro's installer for 64-bit Windows, built by scripts/package-windows with makensis:
;
;   makensis -DVERSION=1.0.0 -DEXE=.../vexo-client.exe -DICON=.../icon.ico -DOUTFILE=.../setup.exe
;            -DSERVICE=https://HOST/api [-DLOADER=.../WebView2Loader.dll]
;
; It installs for the current user only, without administrator rights, into
; %LOCALAPPDATA%\Programs\Kelvaro, with a Start-menu shortcut that carries the application's user
; model ID and an entry in the user's list of installed programs, whose comments name the plan
; service (SERVICE) the program is built for.
; The WebView2 runtime: when neither the machine (HKLM) nor the user (HKCU) has it, the installer
; runs the runtime-setup program it carries (WEBVIEW2_SETUP, which checks that what it runs is
; Microsoft's, and installs the runtime for this user, unelevated) with its lines in the details:
;   WEBVIEW2_URL    it downloads Microsoft's bootstrapper from there;
;   WEBVIEW2_FILE   it runs the carried bootstrapper, or the standalone installer when
;                   WEBVIEW2_OFFLINE is defined too;
;   none of them    the runtime is left to the firm: the installer only says that it is missing.
; Kelvaro is installed in every case. Silent mode (/S) never asks anything.
; A running Kelvaro (found by its main window's class) stops the installer and the uninstaller
; before they change anything: interactively they ask to close it first.
; Exit codes: 0 installed (and the runtime is there, or left to the firm); 1 cancelled by the
; user; 1N installed, but the runtime could not be installed, N being the runtime-setup
; program's exit code (10 when it could not be started); 20 Kelvaro is running, nothing changed.
; The uninstaller removes exactly what was installed; the web view's profile
; (%LOCALAPPDATA%\com.traskel.vexo) stays.
; WIZARD_BITMAP is the wizard's picture (164 x 314, made from the application's icon).
; LOADER is the WebView2 loader that the program loads from its own folder at run time; it is
; installed beside the program when given.
; SIGN_UNINSTALLER is a command that signs the uninstaller, named by %1, after makensis has made it
; and before it is packed, so that the uninstaller written at installation carries the signature.

!ifndef VERSION | EXE | ICON | OUTFILE | WIZARD_BITMAP | SERVICE
  !error "give -DVERSION=X.Y.Z -DEXE=FILE -DICON=FILE -DOUTFILE=FILE -DWIZARD_BITMAP=FILE -DSERVICE=URL (see scripts/package-windows)"
!endif

!ifdef SIGN_UNINSTALLER
  ; "= 0": the compilation stops when signing fails.
  !uninstfinalize '${SIGN_UNINSTALLER}' = 0
!endif

Unicode true
; The 64-bit stub: it runs on 64-bit Windows without the 32-bit subsystem.
Target amd64-unicode
SetCompressor /SOLID /FINAL lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!define PRODUCT "Kelvaro"
!define PUBLISHER "Traskel"
!define APP_ID "com.traskel.vexo"
!define EXE_NAME "vexo-client.exe"
!define LOADER_NAME "WebView2Loader.dll"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
; The WebView2 runtime registers itself as this EdgeUpdate client, machine-wide (in the 32-bit
; registry view) or for one user; "pv" is its version.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_DOWNLOAD "https://developer.microsoft.com/microsoft-edge/webview2/"
; The class of Kelvaro's main window: one exists while Kelvaro runs, in any session of the user.
!define WINDOW_CLASS "vexo.main-window"
!define EXIT_RUNTIME_MISSING 10
!define EXIT_KELVARO_RUNS 20

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WIZARD_BITMAP}"
!define MUI_ABORTWARNING

; Set by the runtime step: whether Kelvaro can start, and what the finish page says.
Var RuntimeReady
Var FinishText

!define MUI_WELCOMEPAGE_TITLE "$(WelcomeTitle)"
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "$(FinishTitle)"
!define MUI_FINISHPAGE_TEXT "$FinishText"
; The text says why Kelvaro cannot start yet, when it cannot: more than the room beside a check box.
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE_NAME}"
!define MUI_FINISHPAGE_RUN_TEXT "$(FinishRun)"
!define MUI_FINISHPAGE_NOREBOOTSUPPORT
!define MUI_PAGE_CUSTOMFUNCTION_SHOW OfferToRunOnlyWhenItCan
!insertmacro MUI_PAGE_FINISH
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UninstallText)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the user's language when it is one of these; English otherwise.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString WelcomeTitle ${LANG_ENGLISH} "Welcome to ${PRODUCT} ${VERSION}"
LangString WelcomeTitle ${LANG_SIMPCHINESE} "欢迎安装 ${PRODUCT} ${VERSION}"
LangString WelcomeText ${LANG_ENGLISH} "${PRODUCT} gets your crane lifting plans from the plan service and shows them on this computer.$\r$\n$\r$\nIt is installed for you alone, in your own folders; no administrator rights are needed.$\r$\n$\r$\n${PRODUCT} shows its window through the Microsoft Edge WebView2 Runtime. If this computer does not have it yet, the setup installs it for you (from Microsoft, checked before it runs).$\r$\n$\r$\nClick Install to install it."
LangString WelcomeText ${LANG_SIMPCHINESE} "${PRODUCT} 从方案服务获取起重吊装方案，并在这台计算机上显示。$\r$\n$\r$\n它只为你安装在你自己的文件夹中，不需要管理员权限。$\r$\n$\r$\n${PRODUCT} 通过 Microsoft Edge WebView2 运行时显示窗口。如果这台计算机还没有它，安装程序会为你安装（来自 Microsoft，运行前会先验证）。$\r$\n$\r$\n点击“安装”开始安装。"
LangString FinishTitle ${LANG_ENGLISH} "${PRODUCT} is installed"
LangString FinishTitle ${LANG_SIMPCHINESE} "${PRODUCT} 已安装"
LangString FinishReady ${LANG_ENGLISH} "${PRODUCT} is ready. You find it in the Start menu.$\r$\n$\r$\nClick Finish to close the setup."
LangString FinishReady ${LANG_SIMPCHINESE} "${PRODUCT} 已可以使用，可在“开始”菜单中找到它。$\r$\n$\r$\n点击“完成”关闭安装程序。"
; The address is too long for the page's width: the runtime is named, and found by its name.
LangString FinishNoRuntime ${LANG_ENGLISH} "${PRODUCT} is installed, but it cannot start yet: the Microsoft Edge WebView2 Runtime is missing.$\r$\n$\r$\nInstall its Evergreen Bootstrapper from ${WEBVIEW2_DOWNLOAD} or ask your IT department; then start ${PRODUCT}."
LangString FinishNoRuntime ${LANG_SIMPCHINESE} "${PRODUCT} 已安装，但还不能启动：缺少用来显示其窗口的 Microsoft Edge WebView2 运行时。$\r$\n$\r$\n请从 ${WEBVIEW2_DOWNLOAD} 安装该运行时（在该页面选择“Evergreen Bootstrapper”，即常青版引导程序），或联系你的 IT 部门；然后从“开始”菜单启动 ${PRODUCT}。"
LangString FinishRun ${LANG_ENGLISH} "Start ${PRODUCT} now"
LangString FinishRun ${LANG_SIMPCHINESE} "立即启动 ${PRODUCT}"
LangString UninstallText ${LANG_ENGLISH} "${PRODUCT} will be removed from this folder. Your plans' settings in the web view's profile stay. Click Uninstall to go on."
LangString UninstallText ${LANG_SIMPCHINESE} "将从以下文件夹中删除 ${PRODUCT}。网页视图配置文件中的设置会保留。点击“卸载”继续。"
LangString KelvaroRunning ${LANG_ENGLISH} "${PRODUCT} is running. Close ${PRODUCT}, then click Retry.$\r$\n$\r$\nCancel leaves everything as it is."
LangString KelvaroRunning ${LANG_SIMPCHINESE} "${PRODUCT} 正在运行。请关闭 ${PRODUCT}，然后点击“重试”。$\r$\n$\r$\n点击“取消”则不做任何更改。"
LangString KelvaroRunningDetail ${LANG_ENGLISH} "${PRODUCT} is running: nothing was changed."
LangString KelvaroRunningDetail ${LANG_SIMPCHINESE} "${PRODUCT} 正在运行：未做任何更改。"
LangString WebView2Found ${LANG_ENGLISH} "Microsoft Edge WebView2 Runtime found (version $0)."
LangString WebView2Found ${LANG_SIMPCHINESE} "已找到 Microsoft Edge WebView2 运行时（版本 $0）。"
LangString WebView2Installing ${LANG_ENGLISH} "Microsoft Edge WebView2 Runtime not found: installing it."
LangString WebView2Installing ${LANG_SIMPCHINESE} "未找到 Microsoft Edge WebView2 运行时：正在安装。"
LangString WebView2Missing ${LANG_ENGLISH} "Microsoft Edge WebView2 Runtime not found. ${PRODUCT} needs it to show its window: install it from ${WEBVIEW2_DOWNLOAD}"
LangString WebView2Missing ${LANG_SIMPCHINESE} "未找到 Microsoft Edge WebView2 运行时。${PRODUCT} 需要它来显示窗口，请从 ${WEBVIEW2_DOWNLOAD} 安装。"
; Why the runtime step failed, by the runtime-setup program's exit code.
LangString WebView2Failed3 ${LANG_ENGLISH} "The Microsoft Edge WebView2 Runtime could not be downloaded: there is no connection to the internet, a proxy is in the way, or the server refused it."
LangString WebView2Failed3 ${LANG_SIMPCHINESE} "无法下载 Microsoft Edge WebView2 运行时：没有互联网连接、被代理阻止，或服务器拒绝了请求。"
LangString WebView2Failed4 ${LANG_ENGLISH} "The downloaded installer of the Microsoft Edge WebView2 Runtime is not signed by Microsoft, so it was not run."
LangString WebView2Failed4 ${LANG_SIMPCHINESE} "下载的 Microsoft Edge WebView2 运行时安装程序没有 Microsoft 的签名，因此没有运行它。"
LangString WebView2Failed5 ${LANG_ENGLISH} "The installer of the Microsoft Edge WebView2 Runtime failed."
LangString WebView2Failed5 ${LANG_SIMPCHINESE} "Microsoft Edge WebView2 运行时的安装程序运行失败。"
LangString WebView2Failed6 ${LANG_ENGLISH} "The installer of the Microsoft Edge WebView2 Runtime ended, but the runtime is not registered."
LangString WebView2Failed6 ${LANG_SIMPCHINESE} "Microsoft Edge WebView2 运行时的安装程序已结束，但运行时没有注册。"
LangString WebView2Failed7 ${LANG_ENGLISH} "The installer of the Microsoft Edge WebView2 Runtime that this setup carries cannot be read."
LangString WebView2Failed7 ${LANG_SIMPCHINESE} "无法读取本安装程序附带的 Microsoft Edge WebView2 运行时安装程序。"
LangString WebView2FailedOther ${LANG_ENGLISH} "The Microsoft Edge WebView2 Runtime could not be installed (the runtime setup ended with $1)."
LangString WebView2FailedOther ${LANG_SIMPCHINESE} "无法安装 Microsoft Edge WebView2 运行时（运行时安装以 $1 结束）。"
LangString WebView2Ask ${LANG_ENGLISH} "${PRODUCT} is installed, but it needs the Microsoft Edge WebView2 Runtime to show its window.$\r$\n$\r$\nOpen the download page of the WebView2 Runtime in your browser now?"
LangString WebView2Ask ${LANG_SIMPCHINESE} "${PRODUCT} 已安装，但需要 Microsoft Edge WebView2 运行时来显示窗口。$\r$\n$\r$\n现在在浏览器中打开 WebView2 运行时的下载页面吗？"
LangString ShortcutIdFailed ${LANG_ENGLISH} "The shortcut's application ID could not be set (error $R0 at step $R1)."
LangString ShortcutIdFailed ${LANG_SIMPCHINESE} "无法设置快捷方式的应用程序 ID（步骤 $R1 出错 $R0）。"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (C) ${PUBLISHER}. All rights reserved."

; Writes the application user model ID into a shortcut's property store, so that the taskbar
; groups the running window with the pinned shortcut and notifications name the application.
; CreateShortcut cannot do this: the shortcut is loaded through the shell's link object, the
; property set and the link saved again. A failure is reported in the details and is not fatal:
; the shortcut still starts the program.
!macro SetShortcutAppId LINK ID
  Push "${ID}"
  Push "${LINK}"
  Call SetShortcutAppId
!macroend

Function SetShortcutAppId
  System::Store S
  Pop $0 ; the shortcut
  Pop $1 ; the identifier
  StrCpy $R0 0
  StrCpy $R1 ""
  StrCpy $2 0 ; the link
  StrCpy $3 0 ; its IPersistFile
  StrCpy $4 0 ; its IPropertyStore
  StrCpy $5 0 ; PROPERTYKEY
  StrCpy $6 0 ; the identifier as a UTF-16 string
  StrCpy $7 0 ; PROPVARIANT
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r2 ".R0"
  ${If} $2 P= 0
    StrCpy $R1 "create"
    Goto done
  ${EndIf}
  ${IUnknown::QueryInterface} $2 '("${IID_IPersistFile}",.r3).R0'
  ${If} $3 P= 0
    StrCpy $R1 "IPersistFile"
    Goto done
  ${EndIf}
  ${IPersistFile::Load} $3 '("$0",${STGM_READWRITE}).R0'
  ${If} $R0 <> 0
    StrCpy $R1 "load"
    Goto done
  ${EndIf}
  ${IUnknown::QueryInterface} $2 '("${IID_IPropertyStore}",.r4).R0'
  ${If} $4 P= 0
    StrCpy $R1 "IPropertyStore"
    Goto done
  ${EndIf}
  StrLen $8 $1
  IntOp $8 $8 + 1
  System::Call '*(&w$8 "$1")p.r6'
  System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r5'
  System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,p$6)p.r7'
  ${IPropertyStore::SetValue} $4 '($5,$7).R0'
  ${If} $R0 <> 0
    StrCpy $R1 "SetValue"
    Goto done
  ${EndIf}
  ${IPropertyStore::Commit} $4 '().R0'
  ${If} $R0 <> 0
    StrCpy $R1 "Commit"
    Goto done
  ${EndIf}
  ${IPersistFile::Save} $3 '("$0",1).R0'
  ${If} $R0 <> 0
    StrCpy $R1 "save"
  ${EndIf}
done:
  ${If} $R1 != ""
    DetailPrint "$(ShortcutIdFailed)"
  ${EndIf}
  ${If} $7 P<> 0
    System::Free $7
  ${EndIf}
  ${If} $6 P<> 0
    System::Free $6
  ${EndIf}
  ${If} $5 P<> 0
    System::Free $5
  ${EndIf}
  !insertmacro ComHlpr_SafeRelease $4
  !insertmacro ComHlpr_SafeRelease $3
  !insertmacro ComHlpr_SafeRelease $2
  System::Store L
FunctionEnd

; $0: the installed runtime's version, empty when there is none. "0.0.0.0" is what an
; uninstalled runtime can leave behind.
!macro ReadWebView2Version ROOT KEY
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 ${ROOT} "${KEY}" "pv"
  ${EndIf}
!macroend

; $0: the runtime's version, empty when neither the machine nor this user has it.
Function ReadWebView2
  StrCpy $0 ""
  SetRegView 64
  !insertmacro ReadWebView2Version HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}"
  !insertmacro ReadWebView2Version HKCU "Software\${WEBVIEW2_CLIENT}"
  ${If} $0 == "0.0.0.0"
    StrCpy $0 ""
  ${EndIf}
FunctionEnd

; $1: the runtime-setup program's exit code, or "error" when it could not be started. Its
; lines go into the details.
Function RunWebView2Setup
!ifdef WEBVIEW2_SETUP
  InitPluginsDir
  File "/oname=$PLUGINSDIR\webview2-setup.exe" "${WEBVIEW2_SETUP}"
  !ifdef WEBVIEW2_URL
    nsExec::ExecToLog '"$PLUGINSDIR\webview2-setup.exe" --download "${WEBVIEW2_URL}"'
  !else
    File "/oname=$PLUGINSDIR\${WEBVIEW2_FILE_NAME}" "${WEBVIEW2_FILE}"
    !ifdef WEBVIEW2_OFFLINE
      nsExec::ExecToLog '"$PLUGINSDIR\webview2-setup.exe" --file "$PLUGINSDIR\${WEBVIEW2_FILE_NAME}" --offline'
    !else
      nsExec::ExecToLog '"$PLUGINSDIR\webview2-setup.exe" --file "$PLUGINSDIR\${WEBVIEW2_FILE_NAME}"'
    !endif
  !endif
  Pop $1
  Delete "$PLUGINSDIR\webview2-setup.exe"
  !ifdef WEBVIEW2_FILE_NAME
    Delete "$PLUGINSDIR\${WEBVIEW2_FILE_NAME}"
  !endif
!else
  StrCpy $1 "skip"
!endif
FunctionEnd

; The runtime step, after Kelvaro's files are in place: the runtime is installed when it is
; missing, and what failed is said in the details, interactively in a message box too, and in
; the exit code (1N). Sets RuntimeReady and the finish page's text.
Function SetUpWebView2
  Push $0
  Push $1
  Push $2
  Call ReadWebView2
  ${If} $0 != ""
    DetailPrint "$(WebView2Found)"
  ${Else}
!ifdef WEBVIEW2_SETUP
    DetailPrint "$(WebView2Installing)"
!endif
    Call RunWebView2Setup
    Call ReadWebView2
    ${If} $1 == 0
    ${AndIf} $0 != ""
      DetailPrint "$(WebView2Found)"
    ${ElseIf} $1 == "skip"
      DetailPrint "$(WebView2Missing)"
      ; /SD IDNO: a silent installation only notes it in the details and never waits.
      MessageBox MB_YESNO|MB_ICONINFORMATION "$(WebView2Ask)" /SD IDNO IDNO done
      ExecShell "open" "${WEBVIEW2_DOWNLOAD}"
    ${Else}
      ${Select} $1
        ${Case} 3
          StrCpy $2 "$(WebView2Failed3)"
        ${Case} 4
          StrCpy $2 "$(WebView2Failed4)"
        ${Case} 5
          StrCpy $2 "$(WebView2Failed5)"
        ${Case} 6
          StrCpy $2 "$(WebView2Failed6)"
        ${Case} 7
          StrCpy $2 "$(WebView2Failed7)"
        ${CaseElse}
          StrCpy $2 "$(WebView2FailedOther)"
      ${EndSelect}
      ${If} $2 == "$(WebView2FailedOther)"
        StrCpy $R9 ${EXIT_RUNTIME_MISSING}
      ${Else}
        IntOp $R9 ${EXIT_RUNTIME_MISSING} + $1
      ${EndIf}
      DetailPrint "$2"
      SetErrorLevel $R9
      MessageBox MB_YESNO|MB_ICONEXCLAMATION "$2$\r$\n$\r$\n$(WebView2Ask)" /SD IDNO IDNO done
      ExecShell "open" "${WEBVIEW2_DOWNLOAD}"
    ${EndIf}
  ${EndIf}
done:
  ${If} $0 != ""
    StrCpy $RuntimeReady 1
    StrCpy $FinishText "$(FinishReady)"
  ${Else}
    StrCpy $RuntimeReady 0
    StrCpy $FinishText "$(FinishNoRuntime)"
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; "Start Kelvaro" only when it can start: without the runtime it would only show its error.
Function OfferToRunOnlyWhenItCan
  ${If} $RuntimeReady != 1
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    ShowWindow $mui.FinishPage.Run ${SW_HIDE}
    EnableWindow $mui.FinishPage.Run 0
  ${EndIf}
FunctionEnd

; Before anything is changed: while Kelvaro runs, its files cannot be replaced (Windows locks a
; running program's file). Interactively the user is asked to close it; a silent run neither
; waits nor ends it, and exits with EXIT_KELVARO_RUNS.
!macro StopWhileKelvaroRuns
  ${Do}
    FindWindow $0 "${WINDOW_CLASS}"
    ${If} $0 = 0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(KelvaroRunning)" /SD IDCANCEL IDRETRY +4
    DetailPrint "$(KelvaroRunningDetail)"
    SetErrorLevel ${EXIT_KELVARO_RUNS}
    Quit
  ${Loop}
!macroend

Section "${PRODUCT}" SecMain
  SectionIn RO
  !insertmacro StopWhileKelvaroRuns
  SetOutPath "$INSTDIR"
  File "/oname=${EXE_NAME}" "${EXE}"
!ifdef LOADER
  File "/oname=${LOADER_NAME}" "${LOADER}"
!endif
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE_NAME}" "" "$INSTDIR\${EXE_NAME}" 0
  !insertmacro SetShortcutAppId "${SHORTCUT}" "${APP_ID}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Comments" "Plan service: ${SERVICE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  Call SetUpWebView2
SectionEnd

; Only what the installer put there: a file the user added keeps the folder, and the web view's
; profile, which lives elsewhere, is left alone.
Section "Uninstall"
  !insertmacro StopWhileKelvaroRuns
  Delete "$INSTDIR\${EXE_NAME}"
!ifdef LOADER
  Delete "$INSTDIR\${LOADER_NAME}"
!endif
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
