// The `zlib` command. Its six own options map arguments and results onto the
// zlib library; checksums are returned as signed 32-bit integers. Tcl itself
// has a `zlib` command with more subcommands that standard packages use;
// loading this package keeps that command under another name and passes the
// options only it knows on to it unchanged.

#include "services/zlib_command.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Where Tcl's own zlib command lives once this package has taken its name.
const char kBuiltinZlib[] = "::tcl::zlib_builtin";

const int kDefaultExpandSize = 16384;
// Expansion doubles its buffer while the output fills it; past this size a
// Tcl byte array could not hold the doubled buffer.
const int kMaxExpandSize = INT_MAX / 2;

enum Option {
  kAdler32,
  kCrc32,
  kCompress,
  kDeflate,
  kDecompress,
  kInflate,
  kOwnOptions
};

// Own options first, in their fixed order; Tcl's extra subcommands follow so
// that abbreviations are judged against every word the command accepts.
const char *const kAllOptions[] = {
    "adler32", "crc32", "compress", "deflate", "decompress", "inflate",
    "gunzip",  "gzip",  "push",     "stream",  nullptr};
const char *const kOwnOptionNames[] = {"adler32", "crc32",      "compress",
                                       "deflate", "decompress", "inflate",
                                       nullptr};

int Fail(Tcl_Interp *interp, int zlibStatus) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(zError(zlibStatus), -1));
  return TCL_ERROR;
}

int Checksum(Tcl_Interp *interp, Option option, Tcl_Obj *data, Tcl_Obj *start) {
  int value = option == kAdler32 ? 1 : 0;
  if (start != nullptr && Tcl_GetIntFromObj(interp, start, &value) != TCL_OK)
    return TCL_ERROR;
  int length;
  const Bytef *bytes = Tcl_GetByteArrayFromObj(data, &length);
  uLong seed = static_cast<uint32_t>(value);
  uLong sum = option == kAdler32
                  ? adler32(seed, bytes, static_cast<uInt>(length))
                  : crc32(seed, bytes, static_cast<uInt>(length));
  Tcl_SetObjResult(interp,
                   Tcl_NewIntObj(static_cast<int>(static_cast<uint32_t>(sum))));
  return TCL_OK;
}

int Compress(Tcl_Interp *interp, Option option, Tcl_Obj *data,
             Tcl_Obj *levelObj) {
  int level = Z_DEFAULT_COMPRESSION;
  if (levelObj != nullptr &&
      Tcl_GetIntFromObj(interp, levelObj, &level) != TCL_OK) {
    return TCL_ERROR;
  }
  int length;
  Bytef *input = Tcl_GetByteArrayFromObj(data, &length);

  z_stream stream = {};
  int windowBits = option == kCompress ? 15 : -15;
  int status = deflateInit2(&stream, level, Z_DEFLATED, windowBits, 9,
                            Z_DEFAULT_STRATEGY);
  if (status != Z_OK) return Fail(interp, status);

  // The customary size leaves room for what deflate adds; deflateBound is
  // the guaranteed one, so a valid input never fails for want of space.
  uLong capacity = std::max<uLong>(length + length / 1000 + 12,
                                   deflateBound(&stream, length));
  Tcl_Obj *result = Tcl_NewObj();
  stream.next_in = input;
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = Tcl_SetByteArrayLength(result, static_cast<int>(capacity));
  stream.avail_out = static_cast<uInt>(capacity);

  status = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) {
    Tcl_DecrRefCount(result);
    return Fail(interp, status < 0 ? status : Z_BUF_ERROR);
  }
  Tcl_SetByteArrayLength(result, static_cast<int>(stream.total_out));
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

// One attempt to expand `input` into `size` bytes. Returns the zlib status;
// `outputFull` tells whether the output space was used up, the only case in
// which a larger buffer can help.
int ExpandOnce(Tcl_Obj *result, Bytef *input, int length, int windowBits,
               int size, bool *outputFull) {
  z_stream stream = {};
  int status = inflateInit2(&stream, windowBits);
  if (status != Z_OK) return status;
  stream.next_in = input;
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = Tcl_SetByteArrayLength(result, std::max(size, 0));
  stream.avail_out = static_cast<uInt>(std::max(size, 0));
  status = inflate(&stream, Z_FINISH);
  *outputFull = stream.avail_out == 0;
  inflateEnd(&stream);
  Tcl_SetByteArrayLength(
      result, status == Z_STREAM_END ? static_cast<int>(stream.total_out) : 0);
  return status;
}

int Expand(Tcl_Interp *interp, Option option, Tcl_Obj *data, Tcl_Obj *sizeObj) {
  int size = kDefaultExpandSize;
  if (sizeObj != nullptr &&
      Tcl_GetIntFromObj(interp, sizeObj, &size) != TCL_OK) {
    return TCL_ERROR;
  }
  int length;
  Bytef *input = Tcl_GetByteArrayFromObj(data, &length);
  int windowBits = option == kDecompress ? 15 : -15;

  Tcl_Obj *result = Tcl_NewObj();
  for (;;) {
    bool outputFull = false;
    int status =
        ExpandOnce(result, input, length, windowBits, size, &outputFull);
    if (status == Z_STREAM_END) {
      Tcl_SetObjResult(interp, result);
      return TCL_OK;
    }
    if (status >= 0) status = Z_BUF_ERROR;
    // Input that ends early leaves output space unused: no size can help,
    // and neither can doubling a size of zero or one near the limit.
    bool canGrow = status == Z_BUF_ERROR && outputFull && size > 0 &&
                   size <= kMaxExpandSize;
    if (!canGrow) {
      Tcl_DecrRefCount(result);
      return Fail(interp, status);
    }
    size *= 2;
  }
}

int ForwardToBuiltin(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
  Tcl_CmdInfo builtin;
  if (!Tcl_GetCommandInfo(interp, kBuiltinZlib, &builtin) ||
      builtin.objProc == nullptr) {
    return TCL_ERROR;
  }
  return builtin.objProc(builtin.objClientData, interp, objc, objv);
}

bool HasBuiltin(Tcl_Interp *interp) {
  Tcl_CmdInfo builtin;
  return Tcl_GetCommandInfo(interp, kBuiltinZlib, &builtin) != 0;
}

int ZlibCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]) {
  if (objc < 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "option data ?...?");
    return TCL_ERROR;
  }
  const char *const *table = HasBuiltin(interp) ? kAllOptions : kOwnOptionNames;
  int index;
  if (Tcl_GetIndexFromObj(interp, objv[1], table, "option", 0, &index) !=
      TCL_OK) {
    return TCL_ERROR;
  }
  if (index >= kOwnOptions) return ForwardToBuiltin(interp, objc, objv);
  if (objc < 3 || objc > 4) {
    Tcl_WrongNumArgs(interp, 1, objv, "option data ?...?");
    return TCL_ERROR;
  }

  Option option = static_cast<Option>(index);
  Tcl_Obj *number = objc == 4 ? objv[3] : nullptr;
  switch (option) {
    case kAdler32:
    case kCrc32:
      return Checksum(interp, option, objv[2], number);
    case kCompress:
    case kDeflate:
      return Compress(interp, option, objv[2], number);
    default:
      return Expand(interp, option, objv[2], number);
  }
}

// Moves Tcl's own zlib command out of the way, unless the command in place
// is already this one (the package was loaded before in this interpreter).
int KeepBuiltinCommand(Tcl_Interp *interp) {
  Tcl_CmdInfo current;
  if (!Tcl_GetCommandInfo(interp, "::zlib", &current) ||
      current.objProc == ZlibCmd) {
    return TCL_OK;
  }
  Tcl_Obj *rename = Tcl_ObjPrintf("rename ::zlib %s", kBuiltinZlib);
  Tcl_IncrRefCount(rename);
  int code = Tcl_EvalObjEx(interp, rename, TCL_EVAL_GLOBAL);
  Tcl_DecrRefCount(rename);
  return code;
}

// Tcl provides its own "zlib" package in every interpreter; this command
// stands in its place, so its version is the one on record.
int ProvidePackage(Tcl_Interp *interp) {
  const char *present = Tcl_PkgPresent(interp, "zlib", nullptr, 0);
  Tcl_ResetResult(interp);
  if (present != nullptr && Tcl_Eval(interp, "package forget zlib") != TCL_OK)
    return TCL_ERROR;
  return Tcl_PkgProvide(interp, "zlib", "1.0");
}

}  // namespace

extern "C" int Zlib_Init(Tcl_Interp *interp) {
  if (KeepBuiltinCommand(interp) != TCL_OK) return TCL_ERROR;
  Tcl_CreateObjCommand(interp, "zlib", ZlibCmd, nullptr, nullptr);
  return ProvidePackage(interp);
}
