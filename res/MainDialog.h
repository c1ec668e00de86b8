// Template 102: the program's main dialog.
#pragma once

#include "DialogTemplate.h"
#include "WindowSystem.h"
#include "resource.h"

namespace varnoke {

// The order of the rows is the tab order, and each row fills ControlTemplate by position, so a new
// control belongs where the focus should reach it. A kWsGroup label opens a group that runs to the
// next kWsGroup control: "Type" starts the one holding the three radio buttons and "SHP File" ends
// it. Moving a radio button out of that stretch would take it out of the exclusive choice. Labels
// and group boxes share IDC_STATIC, so they cannot be told apart by id.
inline constexpr ControlTemplate kMainDialogControls[] = {
    // clang-format off
    // id             name               kind                          text          x    y   cx   cy  style
    {win::kIdOk,      "IDOK",            ControlKind::PushButton,      "OK",       132, 142,  36,  17, win::kWsTabStop},
    {win::kIdCancel,  "IDCANCEL",        ControlKind::PushButton,      "Close",    169, 142,  36,  17, win::kWsTabStop},
    {IDC_STATIC,      "IDC_STATIC",      ControlKind::GroupBox,        "",           7,   3, 197, 137, 0},
    {IDC_STATIC,      "IDC_STATIC",      ControlKind::StaticText,      "TXT File",  13,  14,  29,   8, win::kWsGroup},
    {IDC_EDIT_TXT,    "IDC_EDIT_TXT",    ControlKind::Edit,            "",          43,  11, 141,  13, win::kWsBorder | win::kWsTabStop | win::kEsAutoHScroll},
    {IDC_BTN_TXT,     "IDC_BTN_TXT",     ControlKind::PushButton,      "...",      185,  10,  14,  16, win::kWsTabStop},
    {IDC_STATIC,      "IDC_STATIC",      ControlKind::StaticText,      "Fields",    20,  29,  19,  11, win::kWsGroup},
    {IDC_LIST_FIELDS, "IDC_LIST_FIELDS", ControlKind::ListBox,         "",          43,  27,  78,  91, win::kLbsNotify | win::kLbsNoIntegralHeight | win::kWsVScroll | win::kWsBorder | win::kWsTabStop},
    {IDC_STATIC,      "IDC_STATIC",      ControlKind::GroupBox,        "",         124,  23,  60,  96, 0},
    {IDC_CHK_EXPORT,  "IDC_CHK_EXPORT",  ControlKind::AutoCheckBox,    "Export",   129,  32,  33,  12, win::kWsTabStop},
    {IDC_CHK_X,       "IDC_CHK_X",       ControlKind::AutoCheckBox,    "X Coord",  129,  46,  51,  12, win::kWsTabStop},
    {IDC_CHK_Y,       "IDC_CHK_Y",       ControlKind::AutoCheckBox,    "Y Coord",  129,  57,  51,  12, win::kWsTabStop},
    {IDC_STATIC,      "IDC_STATIC",      ControlKind::StaticText,      "Type",     130,  74,  17,   8, win::kWsGroup},
    {IDC_RAD_STRING,  "IDC_RAD_STRING",  ControlKind::AutoRadioButton, "String",   144,  84,  35,   9, 0},
    {IDC_RAD_INTEGER, "IDC_RAD_INTEGER", ControlKind::AutoRadioButton, "Integer",  144,  94,  35,   9, 0},
    {IDC_RAD_FLOAT,   "IDC_RAD_FLOAT",   ControlKind::AutoRadioButton, "Float",    144, 104,  36,   9, 0},
    {IDC_STATIC,      "IDC_STATIC",      ControlKind::StaticText,      "SHP File",  13, 123,  29,   8, win::kWsGroup},
    {IDC_EDIT_SHP,    "IDC_EDIT_SHP",    ControlKind::Edit,            "",          43, 121, 141,  13, win::kWsBorder | win::kWsTabStop | win::kEsAutoHScroll},
    {IDC_BTN_SHP,     "IDC_BTN_SHP",     ControlKind::PushButton,      "...",      185, 120,  14,  16, win::kWsTabStop},
    // clang-format on
};

// The client area has to hold every control: the lowest edge is that of the two buttons, 142 + 17
// = 159 of 166, and the rightmost that of Close, 169 + 36 = 205 of 211. The controls member is a
// span, which refers to the array above without copying it.
inline constexpr DialogTemplate kMainDialog{
    IDD_MAIN_DIALOG,
    "Varnoke (Point Type)",
    0,
    0,
    211,
    166,
    "굴림",
    9,
    400,
    win::kWsPopup | win::kWsVisible | win::kWsCaption | win::kWsSysMenu | win::kDsModalFrame |
        win::kDsSetFont, // 0x90C800C0
    win::kWsExAppWindow,
    kMainDialogControls,
};
// Breaks the build if a style constant or the list above changes the sum: 0x90C80000 from the four
// window styles, 0xC0 from the two dialog styles.
static_assert(kMainDialog.style == 0x90C800C0);

} // namespace varnoke
