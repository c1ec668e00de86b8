// Identifiers of the program's resources and of the main dialog's controls.
#pragma once

namespace varnoke {

// Resources.
inline constexpr int IDD_MAIN_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;

// Controls that no code refers to: labels and group boxes.
inline constexpr int IDC_STATIC = -1;

// Controls of the main dialog.
inline constexpr int IDC_EDIT_TXT = 1000;
inline constexpr int IDC_BTN_TXT = 1001;
inline constexpr int IDC_LIST_FIELDS = 1002;
inline constexpr int IDC_CHK_EXPORT = 1003;
inline constexpr int IDC_CHK_X = 1004;
inline constexpr int IDC_CHK_Y = 1005;
inline constexpr int IDC_RAD_STRING = 1006;
inline constexpr int IDC_RAD_INTEGER = 1007;
inline constexpr int IDC_RAD_FLOAT = 1008;
inline constexpr int IDC_EDIT_SHP = 1009;
inline constexpr int IDC_BTN_SHP = 1010;

} // namespace varnoke
