#include "VarnokeApp.h"

#include "DialogWindow.h"
#include "VarnokeDlg.h"

namespace varnoke {
namespace {

// The name under which the program's settings would be kept. It keeps none:
// nothing reads or writes settings.
const char* const kSettingsKey = "로컬 응용 프로그램 마법사에서 생성된 응용 프로그램";

} // namespace

bool CVarnokeApp::InitInstance() {
    SetRegistryKey(kSettingsKey);

    CVarnokeDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

} // namespace varnoke
