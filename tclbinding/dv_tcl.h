// DvTcl: the command object behind each of the ten dv:: commands.
//
// The Tcl command dv::<word> calls Dispatcher with its DvTcl as client
// data. The dispatcher checks the word count against the usage table,
// takes DvLock and runs the operation of the command's id (an allocation
// failure in the engine becomes a Tcl error there); each operation
// is defined in the file of its command family (file_command.cpp,
// get_set_commands.cpp, row_command.cpp, view_command.cpp,
// cursor_command.cpp, loop_command.cpp, foreach_command.cpp,
// select_command.cpp, channel_command.cpp, file_transfer_command.cpp).
//
// A command may run again while it runs (dv::loop inside a dv::loop body),
// so the dispatcher keeps the arguments and the error of the outer call
// and restores them when the inner one returns.

#ifndef RIZERIZU_TCLBINDING_DV_TCL_H
#define RIZERIZU_TCLBINDING_DV_TCL_H

#include <tcl.h>

#include "core/str.h"
#include "tclbinding/cmd_base.h"
#include "tclbinding/locate_key.h"
#include "tclbinding/workspace.h"

class DvTcl : public DvCmdBase {
 public:
  // Command ids: positions in the command table.
  enum Id {
    kGet,
    kSet,
    kCursor,
    kRow,
    kView,
    kFile,
    kLoop,
    kSelect,
    kChannel,
    kForeach,
  };
  static constexpr int kCommandCount = 10;

  DvTcl(DvWorkspace* workspace, Tcl_Interp* interp, int id);

  // The word after "dv::" of the command with this id.
  static const char* commandWord(int id);

  // Tcl command procedure of every dv:: command.
  static int Dispatcher(ClientData data, Tcl_Interp* interp, int objc,
                        Tcl_Obj* const objv[]);
  // Tcl command delete procedure: the command no longer exists.
  static void CommandDeleted(ClientData data);

  void setToken(Tcl_Command token) { token_ = token; }
  // The Tcl command, or null once Tcl deleted it.
  Tcl_Command token() const { return token_; }

 private:
  int execute();
  // Fails with "wrong # args: should be "dv::<usage>"".
  int usageError();
  // Fails the same way with the usage of one form of a command, such as
  // "view size path ?n?", when the call has more than maxWords words
  // (command word included; 0 means no limit); returns the recorded code.
  int checkMaxWords(int maxWords, const char* form);

  int GetCmd();
  int SetCmd();
  int CursorCmd();
  int RowCmd();
  int ViewCmd();
  int FileCmd();
  int LoopCmd();
  int SelectCmd();
  int ChannelCmd();
  int ForeachCmd();

  // Parts of the command families.
  int fileListing();
  int fileEnd();
  int fileOpen(DvWorkspace::Item* item);
  // Fails with the message that says why a file did not open.
  int openRefused(const DvWorkspace::OpenRefusal& refusal);
  int fileSpace(DvWorkspace::Item* item);
  Tcl_Channel transferChannel(int mask, const char* message);
  int fileLoad(DvWorkspace::Item* item);
  int fileSave(DvWorkspace::Item* item);
  int fileAside(DvWorkspace::Item* item);
  int viewLayout(DvWorkspace::Item* item, const c4_Str& name);
  int viewDefine(DvWorkspace::Item* item, bool drop);
  int viewSize();
  int viewProperties();
  int viewLocate();
  // dv::view open (open) and dv::view new.
  int viewObject(bool open);
  int viewRestrict();
  int rowAppend();
  int rowDelete();
  int rowInsert();
  int rowReplace();
  int rowCreate();

  int id_;
  int objc_;
  Tcl_Obj* const* objv_;
  c4_Str message_;
  Tcl_Command token_;
  DvLocateKey locateKey_;  // kept by dv::view locate between calls
};

#endif
