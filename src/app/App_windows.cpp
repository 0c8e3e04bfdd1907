#include <QApplication>

#include "app/App_direct_vis_daemon.h"
#include "app/App_entry.h"
#include "app/App_globals.h"
#include "gui/Gui_confirm.h"
#include "gui/Gui_debug.h"
#include "gui/Gui_get_passwd.h"
#include "gui/Gui_info.h"
#include "gui/Gui_main.h"
#include "gui/Gui_sch.h"
#include "gui/Gui_service_alert.h"
#include "gui/Gui_simul.h"
#include "gui/Gui_watch.h"
#include "gui/Gui_watch_edit.h"

namespace fulmora {

namespace {

bool isVisDaemonActive() { return gVisDaemon && gVisDaemon->isActive(); }

std::vector<sWindowStep> firstWindows()
{
    return {
        windowStep<TMainForm>("MainForm", MainForm),
        windowStep<TSimulForm>("SimulForm", SimulForm, [] { return new TSimulForm(gDevice); }),
    };
}

// The windows after the main window and the simulator panel, in the order the program makes them.
std::vector<sWindowStep> laterWindows()
{
    return {
        windowStep<TInfoForm>("InfoForm", InfoForm),
        windowStep<TConfirmForm>("ConfirmForm", ConfirmForm),
        windowStep<TGetPasswdForm>("GetPasswdForm", GetPasswdForm),
        windowStep<TDebugForm>("DebugForm", DebugForm,
                               [] {
                                   auto* form = new TDebugForm(gDevice);
                                   form->setVisActiveQuery(isVisDaemonActive);
                                   return form;
                               }),
        windowStep<TSchForm>("SchForm", SchForm),
        windowStep<TWatchForm>("WatchForm", WatchForm),
        windowStep<TWatchEditForm>("WatchEditForm", WatchEditForm),
        windowStep<TServiceAlertForm>("ServiceAlertForm", ServiceAlertForm),
    };
}

}  // namespace

sProgramEnv programEnvironment()
{
    sProgramEnv env;
    env.firstWindows = firstWindows();
    env.windows = laterWindows();
    env.runLoop = [] { QApplication::exec(); };
    return env;
}

}  // namespace fulmora
