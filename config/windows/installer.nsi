; Kelvaro's installer for 64-bit Windows, built by scripts/package-windows with makensis:
;
;   makensis -DVERSION=1.0.0 -DEXE=.../vexo-client.exe -DICON=.../icon.ico -DOUTFILE=.../setup.exe
;            [-DLOADER=.../WebView2Loader.dll]
;
; It installs for the current user only, without administrator rights, into
; %LOCALAPPDATA%\Programs\Kelvaro, with a Start-menu shortcut that carries the application's user
; model ID and an entry in the user's list of installed programs. The WebView2 runtime is not
; bundled: the installer looks for it and, if it is missing, says where to get it.
; Silent mode (/S) never asks anything. The uninstaller removes exactly what was installed; the
; web view's profile (%LOCALAPPDATA%\com.traskel.vexo) stays.
; LOADER is the WebView2 loader that the program loads from its own folder at run time; it is
; installed beside the program when given.
; SIGN_UNINSTALLER is a command that signs the uninstaller, named by %1, after makensis has made it
; and before it is packed, so that the uninstaller written at installation carries the signature.

!ifndef VERSION | EXE | ICON | OUTFILE
  !error "give -DVERSION=X.Y.Z -DEXE=FILE -DICON=FILE -DOUTFILE=FILE (see scripts/package-windows)"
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
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE_NAME}"
!define MUI_FINISHPAGE_NOREBOOTSUPPORT

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the user's language when it is one of these; English otherwise.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString WebView2Found ${LANG_ENGLISH} "Microsoft Edge WebView2 Runtime found (version $0)."
LangString WebView2Found ${LANG_SIMPCHINESE} "已找到 Microsoft Edge WebView2 运行时（版本 $0）。"
LangString WebView2Missing ${LANG_ENGLISH} "Microsoft Edge WebView2 Runtime not found. ${PRODUCT} needs it to show its window: install it from ${WEBVIEW2_DOWNLOAD}"
LangString WebView2Missing ${LANG_SIMPCHINESE} "未找到 Microsoft Edge WebView2 运行时。${PRODUCT} 需要它来显示窗口，请从 ${WEBVIEW2_DOWNLOAD} 安装。"
LangString WebView2Ask ${LANG_ENGLISH} "${PRODUCT} needs the Microsoft Edge WebView2 Runtime to show its window, and it is not installed on this computer.$\r$\n$\r$\nOpen the download page of the WebView2 Runtime in your browser now?"
LangString WebView2Ask ${LANG_SIMPCHINESE} "${PRODUCT} 需要 Microsoft Edge WebView2 运行时来显示窗口，但这台计算机上尚未安装。$\r$\n$\r$\n现在在浏览器中打开 WebView2 运行时的下载页面吗？"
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

Function CheckWebView2
  Push $0
  StrCpy $0 ""
  SetRegView 64
  !insertmacro ReadWebView2Version HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}"
  !insertmacro ReadWebView2Version HKCU "Software\${WEBVIEW2_CLIENT}"
  ${If} $0 != ""
  ${AndIf} $0 != "0.0.0.0"
    DetailPrint "$(WebView2Found)"
  ${Else}
    DetailPrint "$(WebView2Missing)"
    ; /SD IDNO: a silent installation only notes it in the details and never waits.
    MessageBox MB_YESNO|MB_ICONINFORMATION "$(WebView2Ask)" /SD IDNO IDNO done
    ExecShell "open" "${WEBVIEW2_DOWNLOAD}"
  ${EndIf}
done:
  Pop $0
FunctionEnd

Section "${PRODUCT}" SecMain
  SectionIn RO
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
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  Call CheckWebView2
SectionEnd

; Only what the installer put there: a file the user added keeps the folder, and the web view's
; profile, which lives elsewhere, is left alone.
Section "Uninstall"
  Delete "$INSTDIR\${EXE_NAME}"
!ifdef LOADER
  Delete "$INSTDIR\${LOADER_NAME}"
!endif
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
