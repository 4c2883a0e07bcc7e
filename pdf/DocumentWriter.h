// DocumentWriter.h - the writing phase: the objects of a checked list written in order, each
// picture copied from the file that was checked, and the size of the document known before
// any of it is written.
#pragma once

#include "CheckPass.h"
#include "FileIo.h"
#include "ImageList.h"
#include "PdfObjects.h"
#include "PdfWriter.h"

#include <cstdint>

constexpr int64_t MaxXrefOffset = 9'999'999'999; // what a 10-digit xref field can hold

// Writing phase: the output exists. Returns PdfWritten (the document complete in the
// buffer or the file, not yet finished), PdfFailedWriting or PdfCancelled; `failedEntry`
// names the entry whose copy failed, if one did.
int32_t WriteDocument(TFileLayer& files, const TImageList& images, const TCheckedList& checked,
                      const TPlan& plan, TImageTable& imageTable, TPdfWriter& out,
                      int64_t& failedEntry);

// Where the cross-reference table of the document would stand: every size is known after
// the check pass. Measured object by object only when a quick upper bound could pass
// MaxXrefOffset, so a list of small files costs nothing more.
int64_t XrefOffset(const TCheckedList& checked, const TPlan& plan);
