// The dialog's headers as a Windows build sees them where windows.h came
// first: each name below is a macro there. This file compiles only while no
// header of the dialog uses one of them as a name of its own.
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include <varnoke/engine.h>

// Dialog commands and notifications.
#define IDOK 1
#define IDCANCEL 2
#define BN_CLICKED 0
#define LBN_SELCHANGE 1
#define LB_ERR (-1)
#define LB_GETCURSEL 0x0188
#define LB_RESETCONTENT 0x0184
#define LB_ADDSTRING 0x0180
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_PAINT 0x000F
#define WM_QUERYDRAGICON 0x0037
// Window and control styles.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_EX_APPWINDOW 0x00040000L
#define DS_MODALFRAME 0x80L
#define DS_SETFONT 0x40L
#define BS_DEFPUSHBUTTON 0x00000001L
#define ES_AUTOHSCROLL 0x0080L
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOINTEGRALHEIGHT 0x0100L
// Functions there, renamed by a macro to their A or W form; defined here as
// no name at all, so that any use of one as a name fails.
#define LoadIcon 0
#define GetWindowText 0
#define SetWindowText 0
#define MessageBox 0
#define CreateDialog 0
#define DialogBox 0
#define GetMessage 0
#define SendMessage 0
#define PostMessage 0

#include "Dialog.h"
#include "DialogTemplate.h"
#include "DialogWindow.h"
#include "MainDialog.h"
#include "PromptWindows.h"
#include "Prompts.h"
#include "VarnokeApp.h"
#include "VarnokeDlg.h"
#include "WindowSystem.h"
#include "resource.h"
