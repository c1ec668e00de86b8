// A dialog template: the dialog's caption, size, font and every control, in
// dialog units, as the Windows resource compiler would store them.
#pragma once

#include <cstdint>
#include <span>

namespace varnoke {

// Window styles (Windows values).
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000; // top-level windows only
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000; // top-level windows only
inline constexpr std::uint32_t DS_MODALFRAME = 0x0080;
inline constexpr std::uint32_t DS_SETFONT = 0x0040;
inline constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000;

// Control styles.
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x0001;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr std::uint32_t LBS_NOTIFY = 0x0001;
inline constexpr std::uint32_t LBS_SORT = 0x0002;
inline constexpr std::uint32_t LBS_NOINTEGRALHEIGHT = 0x0100;

enum class ControlKind {
    PushButton,
    GroupBox,
    StaticText,
    Edit,
    ListBox,
    AutoCheckBox,
    AutoRadioButton,
};

struct ControlTemplate {
    int id;
    const char* idName; // the identifier's name, also the widget's object name
    ControlKind kind;
    const char* text; // UTF-8
    int x, y, cx, cy; // dialog units
    std::uint32_t style;
};

struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8
    int x, y, cx, cy;     // dialog units; cx, cy are the client area's size
    const char* fontFace; // UTF-8
    int pointSize;
    int weight; // 400 normal, 700 bold
    std::uint32_t style;
    std::uint32_t exStyle;
    std::span<const ControlTemplate> controls; // in tab order
};

} // namespace varnoke
