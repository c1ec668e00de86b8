; Adds the install folder to PATH and takes it out again: the user's PATH
; for an install per user, the machine's for one per machine.
;
; A PATH may be longer than the 1,024 characters an NSIS string holds (this
; is Debian's makensis), and one read into a string would be written back
; shortened. So the value never passes through an NSIS string: it is read
; into memory of its own (RegGetValueW, without expanding %VARIABLES%),
; searched and changed there with the system's string functions, and
; written back with its own type (REG_SZ or REG_EXPAND_SZ). Only the folder
; itself, which NSIS's own $INSTDIR holds, goes through NSIS strings.
;
; An entry is found case-blind and whole (";FOLDER;" in ";PATH;", or with
; a trailing backslash); the folder is added at the end, once, and only
; where it is not there yet; the uninstaller removes it only where the
; setup program added it (the value AddedToPath of the Apps & features
; entry).

!define PATH_VALUE "Path"
!define USER_ENVIRONMENT "Environment"
!define MACHINE_ENVIRONMENT "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE as a 64-bit program's handles.
!define HKCU_HANDLE -2147483647
!define HKLM_HANDLE -2147483646
; RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND
!define PATH_READ_FLAGS 0x10000006
!define REG_EXPAND_SZ 2
!define ERROR_FILE_NOT_FOUND 2
!define SEMICOLON 59

Var PathRoot
Var PathKey

; PATH_FUNCTIONS PREFIX: defines the functions once for the setup program
; (PREFIX "") and once for the uninstaller (PREFIX "un.").
!macro PATH_FUNCTIONS PREFIX

; The PATH of the install mode.
Function ${PREFIX}PathOfMode
    ${If} $MultiUser.InstallMode == "AllUsers"
        StrCpy $PathRoot ${HKLM_HANDLE}
        StrCpy $PathKey "${MACHINE_ENVIRONMENT}"
    ${Else}
        StrCpy $PathRoot ${HKCU_HANDLE}
        StrCpy $PathKey "${USER_ENVIRONMENT}"
    ${EndIf}
FunctionEnd

; Reads PATH into new memory, $R5, as ";PATH;" with room for ";FOLDER" more;
; $R6 is its type, 0 where there is no PATH. $R9 is 0 where it was read (or
; is not there), else the system's error, and then there is no memory.
Function ${PREFIX}ReadPath
    System::Call 'advapi32::RegGetValueW(p $PathRoot, w "$PathKey", w "${PATH_VALUE}", \
        i ${PATH_READ_FLAGS}, *i .R6, p 0, *i .R8) i .R9'
    ${If} $R9 = ${ERROR_FILE_NOT_FOUND}
        StrCpy $R6 0
        StrCpy $R8 2 ; the terminating NUL
        StrCpy $R9 0
    ${ElseIf} $R9 <> 0
        Return
    ${EndIf}
    StrLen $R7 "$INSTDIR"
    IntOp $R7 $R7 + 4
    IntOp $R7 $R7 * 2
    IntOp $R7 $R7 + $R8
    System::Alloc $R7
    Pop $R5
    System::Call '*$R5(&i2 ${SEMICOLON}, &i2 0)'
    ${If} $R6 <> 0
        System::Int64Op $R5 + 2
        Pop $R7
        System::Call 'advapi32::RegGetValueW(p $PathRoot, w "$PathKey", w "${PATH_VALUE}", \
            i ${PATH_READ_FLAGS}, *i .R6, p R7, *i R8 R8) i .R9'
        ${If} $R9 <> 0 ; changed between the two reads, say
            System::Free $R5
            Return
        ${EndIf}
    ${EndIf}
    System::Call 'kernel32::lstrcatW(p R5, w ";")'
FunctionEnd

; Cuts the last character of the string at $R5 off.
Function ${PREFIX}CutLastCharacter
    System::Call 'kernel32::lstrlenW(p R5) i .R7'
    IntOp $R7 $R7 - 1
    IntOp $R7 $R7 * 2
    System::Int64Op $R5 + $R7
    Pop $R7
    System::Call '*$R7(&i2 0)'
FunctionEnd

; Writes the string at $R7 as PATH, of type $R6, and tells the running
; programs that the environment changed; $R9 is 0 where it was written.
Function ${PREFIX}WritePath
    System::Call 'kernel32::lstrlenW(p R7) i .R8'
    ${If} $R8 = 0
        System::Call 'advapi32::RegDeleteKeyValueW(p $PathRoot, w "$PathKey", \
            w "${PATH_VALUE}") i .R9'
    ${Else}
        IntOp $R8 $R8 + 1
        IntOp $R8 $R8 * 2
        System::Call 'advapi32::RegSetKeyValueW(p $PathRoot, w "$PathKey", w "${PATH_VALUE}", \
            i R6, p R7, i R8) i .R9'
    ${EndIf}
    ${If} $R9 = 0
        ; HWND_BROADCAST, WM_SETTINGCHANGE, SMTO_ABORTIFHUNG, 5 s
        System::Call 'user32::SendMessageTimeoutW(p 0xffff, i 0x1A, p 0, w "Environment", \
            i 2, i 5000, *p .R8)'
    ${EndIf}
FunctionEnd

!macroend

!insertmacro PATH_FUNCTIONS ""
!insertmacro PATH_FUNCTIONS "un."

; Adds $INSTDIR at the end of PATH unless it is there already, and notes in
; the Apps & features entry that it did.
Function AddToPath
    Call PathOfMode
    Call ReadPath
    ${If} $R9 <> 0
        DetailPrint "PATH could not be read (error $R9): it is left as it is."
        Return
    ${EndIf}
    System::Call 'shlwapi::StrStrIW(p R5, w ";$INSTDIR;") p .R7'
    System::Call 'shlwapi::StrStrIW(p R5, w ";$INSTDIR\;") p .R8'
    ${If} $R7 <> 0
    ${OrIf} $R8 <> 0
        DetailPrint "PATH holds $INSTDIR already."
        System::Free $R5
        Return
    ${EndIf}
    ; ";PATH;" less the ";" added for the search, a separator unless PATH is
    ; empty or ends in one, then the folder.
    Call CutLastCharacter
    System::Call 'kernel32::lstrlenW(p R5) i .R7'
    ${If} $R7 > 1
        IntOp $R7 $R7 - 1
        IntOp $R7 $R7 * 2
        System::Int64Op $R5 + $R7
        Pop $R7
        System::Call '*$R7(&i2 .R8)'
        ${If} $R8 <> ${SEMICOLON}
            System::Call 'kernel32::lstrcatW(p R5, w ";")'
        ${EndIf}
    ${EndIf}
    System::Call 'kernel32::lstrcatW(p R5, w "$INSTDIR")'
    ${If} $R6 = 0
        StrCpy $R6 ${REG_EXPAND_SZ}
    ${EndIf}
    System::Int64Op $R5 + 2
    Pop $R7
    Call WritePath
    ${If} $R9 = 0
        WriteRegDWORD SHCTX "${UNINST_KEY}" "AddedToPath" 1
        DetailPrint "Added $INSTDIR to PATH."
    ${Else}
        DetailPrint "PATH could not be written (error $R9): it is left as it is."
    ${EndIf}
    System::Free $R5
FunctionEnd

; Removes the entry of $INSTDIR from PATH where the setup program added it.
Function un.RemoveFromPath
    ReadRegDWORD $R7 SHCTX "${UNINST_KEY}" "AddedToPath"
    ${If} $R7 <> 1
        Return
    ${EndIf}
    Call un.PathOfMode
    Call un.ReadPath
    ${If} $R9 <> 0
        DetailPrint "PATH could not be read (error $R9): it is left as it is."
        Return
    ${EndIf}
    ${If} $R6 = 0
        System::Free $R5
        Return
    ${EndIf}
    StrCpy $R4 ";$INSTDIR;"
    System::Call 'shlwapi::StrStrIW(p R5, w R4) p .R7'
    ${If} $R7 = 0
        StrCpy $R4 ";$INSTDIR\;"
        System::Call 'shlwapi::StrStrIW(p R5, w R4) p .R7'
    ${EndIf}
    ${If} $R7 <> 0
        ; Moves what follows ";FOLDER" (its ";" and the rest, NUL and all)
        ; over it, then cuts the ";" added at the end for the search.
        StrLen $R8 $R4
        IntOp $R8 $R8 - 1
        IntOp $R8 $R8 * 2
        System::Int64Op $R7 + $R8
        Pop $R8
        System::Call 'kernel32::lstrlenW(p R8) i .R4'
        IntOp $R4 $R4 + 1
        IntOp $R4 $R4 * 2
        System::Call 'kernel32::RtlMoveMemory(p R7, p R8, p R4)'
        Call un.CutLastCharacter
        ; What is left is ";PATH" but the folder, or nothing.
        System::Call 'kernel32::lstrlenW(p R5) i .R7'
        ${If} $R7 = 0
            StrCpy $R7 $R5
        ${Else}
            System::Int64Op $R5 + 2
            Pop $R7
        ${EndIf}
        Call un.WritePath
    ${EndIf}
    System::Free $R5
FunctionEnd
