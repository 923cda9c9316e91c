// Package zlib: the `zlib` command with checksums (adler32, crc32),
// compression (compress, deflate) and expansion (decompress, inflate).
// Tcl's own `zlib` command is kept under another name, and every other
// subcommand it knows (stream, gzip, gunzip, push) is passed on to it.
#ifndef RIZERIZU_SERVICES_ZLIB_COMMAND_H
#define RIZERIZU_SERVICES_ZLIB_COMMAND_H

#include <tcl.h>

extern "C" int Zlib_Init(Tcl_Interp *interp);

#endif
