// The application object: starts the program and runs its one dialog.
#pragma once

namespace varnoke {

class CDialog;

class CVarnokeApp {
public:
    CVarnokeApp() = default;

    // Runs the main dialog modally. False: the program ends when the dialog
    // has closed, with no event loop of its own after it.
    bool InitInstance();

    // The main window while the dialog runs.
    CDialog* m_pMainWnd = nullptr;
};

} // namespace varnoke
