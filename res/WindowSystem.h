// The window system's constants the dialog layer works with, with Windows'
// values: the two dialog commands, the controls' notification codes and the
// window and control styles of a dialog template. Windows' headers define
// each of these names as a macro (IDOK, BN_CLICKED, WS_TABSTOP, ...), so they
// are spelled here in this program's own way, where no macro can reach them.
#pragma once

#include <cstdint>

namespace varnoke::win {

// The dialog commands every dialog knows: IDOK and IDCANCEL.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// Notification codes of the controls: BN_CLICKED and LBN_SELCHANGE.
inline constexpr int kBnClicked = 0;
inline constexpr int kLbnSelChange = 1;
// The list box's answer when no item is selected: LB_ERR.
inline constexpr int kLbErr = -1;

// Window styles. The Windows back end hands every one of them to the
// system as the template states them. The Qt back end reads no kWsPopup,
// kWsVisible, kDsModalFrame, kWsExAppWindow, kEsAutoHScroll or
// kLbsNoIntegralHeight: there a dialog is always a framed top-level window
// that DoModal or Create makes visible, an edit always scrolls and a list
// takes any height.
inline constexpr std::uint32_t kWsPopup = 0x80000000;
inline constexpr std::uint32_t kWsVisible = 0x10000000;
inline constexpr std::uint32_t kWsCaption = 0x00C00000;
inline constexpr std::uint32_t kWsBorder = 0x00800000;
inline constexpr std::uint32_t kWsVScroll = 0x00200000;
inline constexpr std::uint32_t kWsHScroll = 0x00100000;
inline constexpr std::uint32_t kWsSysMenu = 0x00080000;
inline constexpr std::uint32_t kWsThickFrame = 0x00040000;
inline constexpr std::uint32_t kWsGroup = 0x00020000;
inline constexpr std::uint32_t kWsTabStop = 0x00010000;
inline constexpr std::uint32_t kWsMinimizeBox = 0x00020000; // top-level windows only
inline constexpr std::uint32_t kWsMaximizeBox = 0x00010000; // top-level windows only
inline constexpr std::uint32_t kDsModalFrame = 0x0080;
inline constexpr std::uint32_t kDsSetFont = 0x0040;
inline constexpr std::uint32_t kWsExAppWindow = 0x00040000;

// Control styles.
inline constexpr std::uint32_t kBsDefPushButton = 0x0001;
inline constexpr std::uint32_t kEsAutoHScroll = 0x0080;
inline constexpr std::uint32_t kLbsNotify = 0x0001;
inline constexpr std::uint32_t kLbsSort = 0x0002;
inline constexpr std::uint32_t kLbsNoIntegralHeight = 0x0100;

} // namespace varnoke::win
