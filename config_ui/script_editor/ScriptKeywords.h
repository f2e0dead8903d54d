#pragma once

class CMRBScintillaCtrl;

namespace script_editor {

// The words the script editor colours and completes: JavaScript's own words, the program's script
// functions, classes, methods and properties, and its script constants.
inline constexpr const char* kJavaScriptWords =
    "Infinity NaN undefined decodeURI decodeURIComponent encodeURI encodeURIComponent eval isFinite isNaN "
    "parsefloat parseint Array boolean break byte case catch char continue default delete do double else "
    "false "
    "final finally float for function if in instanceof int long new null return short switch this throw true "
    "try "
    "typeof var void while with ";
inline constexpr const char* kScriptFunctionWords =
    "SendKeyStrokes MessageBox WriteToDevice ActivateWindow StartApplication Sleep Beep SetDelayCharacter "
    "SetDelayTime EnableDelayCharacter EnableHotkey ZFile Open IsOpen ReadLine Seek Write Close NotifyInfo "
    "NotifyWarning NotifyError CopyToClipboard GetFromClipboard InputBox STRING DOUBLE LONG STRING_MULTI "
    "ZDatabase Select Execute MoveFirst MoveNext MoveLast EOF GetFieldName GetValue SetValue Update Delete "
    "LastError FieldCount Snapshot Dynaset ForwardOnly ReadOnly Lock RowVersion Dynamic Values "
    "GetEnvironmentVariable GetHostName SetTimer KillTimer getSeconds getMinutes getHours getDay getDate "
    "getMonth getFullYear Left Right length toUpperCase toLowerCase toLocaleTimeString toLocaleDateString";
inline constexpr const char* kScriptConstantWords =
    "false true null undefined DATA DATARAW CTRL SHIFT ALT MB_ABORTRETRYIGNORE MB_OK MB_OKCANCEL "
    "MB_RETRYCANCEL MB_YESNO MB_YESNOCANCEL MB_ICONEXCLAMATION MB_ICONINFORMATION MB_ICONQUESTION "
    "MB_ICONSTOP "
    "MB_DEFBUTTON1 MB_DEFBUTTON2 MB_DEFBUTTON3 MB_RET_ABORT MB_RET_CANCEL MB_RET_IGNORE MB_RET_NO MB_RET_OK "
    "MB_RET_RETRY MB_RET_YES ENCODING_DEFAULT ENCODING_RAW";

// Keyword set 0: JavaScript's words and the script functions; set 1: the constants; and all three
// lists as auto-completion words, replacing the editor's earlier ones.
void ApplyScriptKeywords(CMRBScintillaCtrl& editor);

} // namespace script_editor
