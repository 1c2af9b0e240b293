// The ePub command: every listed document made into a book of its own in
// the output folder.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "app/convert_task.h"
#include "app/image_types.h"
#include "app/pdf_document.h"

namespace app {

// The name of the ePub command's task.
inline constexpr const char* kEpubTaskName = "MakeEpubBooks";

// Loads each document anew, so that its book is made from its own file
// whatever document the engine had selected, and writes it as the output
// folder's "NAME.epub" (or "NAME_1.epub", ... when taken). One report per
// document in list order; IsCanceled is asked between documents, steps and
// pages, and a cancelled document leaves no book. Monitor (may be null)
// hears of each page and each finished document. The output folder is made when missing,
// and what was made of its path goes again when no book was written. Abort,
// the run being interrupted, ends even the page being read; a book finished
// after it is removed again.
std::vector<TConvertReport> MakeEpubBooks(TPDFDocumentList& Documents, const std::u16string& OutFolder,
                                          const TCancelFunc& IsCanceled, IConvertMonitor* Monitor = nullptr,
                                          std::stop_token Abort = {});

// The body of the ePub command's task: the books of Documents in OutFolder,
// stopped by the task's cancellation or by IsCanceled (may be empty). A
// stopped run is a cancelled one.
void MakeEpubBooksTask(TPDFDocumentList& Documents, const std::u16string& OutFolder, platform::TTask& Task,
                       IConvertMonitor* Monitor, TConvertOutcome& Outcome, const TCancelFunc& IsCanceled);

}  // namespace app
