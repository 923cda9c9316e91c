// Package Zu4rez: DvPackageInit and the end of a workspace.
//
// A workspace is stored under the interpreter association "zu4rez" and
// deleted either with its interpreter (the association's delete
// procedure) or when the process exits (an exit handler), whichever comes
// first; both close every storage, so storages with auto-commit on are
// committed.
//
// The read-only variable ::dv::pathParses counts path parses in the whole
// process; it lets tests see that a loop parses its path once.

#include "tclbinding/package_init.h"

#include <memory>
#include <string>

#include "tclbinding/cursor_type.h"
#include "tclbinding/dv_lock.h"
#include "tclbinding/dv_path.h"
#include "tclbinding/dv_tcl.h"
#include "tclbinding/property_type.h"
#include "tclbinding/workspace.h"

namespace {

constexpr const char* kPackageName = "Zu4rez";
constexpr const char* kPackageVersion = "2.4.9.7";
constexpr const char* kParseCounterVariable = "::dv::pathParses";

void WorkspaceExit(ClientData data);

// Deletes the workspace and then its association, which is first emptied
// so that deleting it does not call the delete procedure again.
void DeleteWorkspace(DvWorkspace* workspace) {
  Tcl_Interp* interp = workspace->interp();
  {
    DvLockGuard lock(interp);
    delete workspace;
  }
  Tcl_SetAssocData(interp, DvWorkspace::kAssocKey, nullptr, nullptr);
  Tcl_DeleteAssocData(interp, DvWorkspace::kAssocKey);
}

void WorkspaceAssocDeleted(ClientData data, Tcl_Interp*) {
  Tcl_DeleteExitHandler(WorkspaceExit, data);
  DeleteWorkspace(static_cast<DvWorkspace*>(data));
}

void WorkspaceExit(ClientData data) {
  DeleteWorkspace(static_cast<DvWorkspace*>(data));
}

DvWorkspace* CreateWorkspace(Tcl_Interp* interp) {
  DvPropertyType::registerType();
  DvCursorType::registerType();
  DvWorkspace* workspace = new DvWorkspace(interp);
  Tcl_SetAssocData(interp, DvWorkspace::kAssocKey, WorkspaceAssocDeleted,
                   workspace);
  Tcl_CreateExitHandler(WorkspaceExit, workspace);
  return workspace;
}

}  // namespace

extern "C" int DvPackageInit(Tcl_Interp* interp) {
  {
    DvLockGuard lock(interp);
    DvWorkspace* workspace = DvWorkspace::of(interp);
    if (workspace == nullptr) workspace = CreateWorkspace(interp);
    for (int id = 0; id < DvTcl::kCommandCount; ++id) {
      std::unique_ptr<DvTcl> command(new DvTcl(workspace, interp, id));
      std::string name = std::string("dv::") + DvTcl::commandWord(id);
      command->setToken(Tcl_CreateObjCommand(interp, name.c_str(),
                                             DvTcl::Dispatcher, command.get(),
                                             DvTcl::CommandDeleted));
      workspace->addCommand(std::move(command));
    }
  }
  // Linking fails when this interpreter linked the variable before; that
  // link serves as well.
  if (Tcl_LinkVar(interp, kParseCounterVariable,
                  reinterpret_cast<char*>(DvPath::parseCounter()),
                  TCL_LINK_LONG | TCL_LINK_READ_ONLY) != TCL_OK)
    Tcl_ResetResult(interp);
  return Tcl_PkgProvide(interp, kPackageName, kPackageVersion);
}
