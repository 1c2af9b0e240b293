// How a stream decoder ended. The decoders are liberal: after a fault they
// keep what came before it, and the caller decides whether to tell.
#pragma once

namespace pdf {

enum class TPDFDecodeEnd { deComplete, deDataError, deTruncated, deCapped };

}  // namespace pdf
