// A dialog template: the dialog's caption, size, font and every control, in
// dialog units, as the Windows resource compiler would store them.
#pragma once

#include <cstdint>
#include <span>

#include "WindowSystem.h"

namespace varnoke {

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
    const char* text;    // UTF-8
    int x, y, cx, cy;    // dialog units
    std::uint32_t style; // win::kWs... and the control's own styles
};

struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8
    int x, y, cx, cy;     // dialog units; cx, cy are the client area's size
    const char* fontFace; // UTF-8
    int pointSize;
    int weight;                                // 400 normal, 700 bold
    std::uint32_t style;                       // win::kWs... and win::kDs...
    std::uint32_t exStyle;                     // win::kWsEx...
    std::span<const ControlTemplate> controls; // in tab order
};

} // namespace varnoke
