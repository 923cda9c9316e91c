// Tests of DvView that scripts cannot make: a view object's command
// procedure called through another interpreter, or without its object.

#include "tclbinding/view_object.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

#include "tclbinding/package_init.h"

namespace {

class ViewObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tcl_FindExecutable(nullptr);
    owner_ = Tcl_CreateInterp();
    other_ = Tcl_CreateInterp();
    ASSERT_EQ(DvPackageInit(owner_), TCL_OK);
    ASSERT_EQ(DvPackageInit(other_), TCL_OK);
  }
  void TearDown() override {
    Tcl_DeleteInterp(other_);
    Tcl_DeleteInterp(owner_);
  }

  std::string eval(Tcl_Interp* interp, const char* script, int* code) {
    *code = Tcl_Eval(interp, script);
    return Tcl_GetStringResult(interp);
  }

  Tcl_Interp* owner_ = nullptr;
  Tcl_Interp* other_ = nullptr;
};

TEST_F(ViewObjectTest, AnotherInterpreterIsRefused) {
  int code = TCL_OK;
  ASSERT_EQ(eval(owner_, "dv::view new obj; obj insert end a 1", &code), "0");
  Tcl_CmdInfo info;
  ASSERT_TRUE(Tcl_GetCommandInfo(owner_, "obj", &info));
  Tcl_CreateObjCommand(other_, "stolen", info.objProc, info.objClientData,
                       nullptr);
  EXPECT_EQ(eval(other_, "stolen size", &code),
            "Initialization error in dispatcher");
  EXPECT_EQ(code, TCL_ERROR);
  // Nor does another interpreter see it as a view argument: there it
  // names no view object and stands for an empty view.
  ASSERT_EQ(eval(other_, "dv::view new mine; mine insert end a 2", &code), "0");
  EXPECT_EQ(eval(other_, "[mine view concat stolen] size", &code), "1");
  EXPECT_EQ(eval(owner_, "obj get 0 a", &code), "1");
  Tcl_DeleteCommand(other_, "stolen");
}

TEST_F(ViewObjectTest, NoObjectIsRefused) {
  Tcl_CreateObjCommand(other_, "empty", DvView::Dispatcher, nullptr, nullptr);
  int code = TCL_OK;
  EXPECT_EQ(eval(other_, "empty size", &code),
            "Initialization error in dispatcher");
  EXPECT_EQ(code, TCL_ERROR);
}

}  // namespace
