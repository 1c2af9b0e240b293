// The state of one running interpretation, shared by the interpreter's
// source files. Nested interpretations (forms) have their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf/render/page_turn.h"
#include "pdf/render/renderer.h"

namespace pdf {

// clang-format off
enum class TPDFRenderer::TOp {
  opNone,
  // State stack, marked content, arrays.
  op_q, op_Q, opBDC, opBMC, opEMC, opArray,
  // Text.
  opBT, opET, opTf, opTm, opTd, opTD, opTStar, opTz, opTs, opTr, opTc, opTw, opTL,
  opTj, opTJ, opQuote, opDoubleQuote, op_d1,
  // Paths and clipping.
  op_m, op_l, op_c, op_v, op_y, op_re, op_h,
  op_S, op_s, op_f, op_F, op_fStar, op_B, op_BStar, op_b, op_bStar, op_n, op_W, op_WStar,
  // Graphics state.
  op_w, op_J, op_j, op_M, op_d, op_cm, op_gs,
  // Colour.
  op_cs, op_CS, op_sc, op_scn, op_SC, op_SCN, op_g, op_G, op_rg, op_RG, op_k, op_K, op_sh,
  // XObjects and inline images.
  opDo, opBI
};
// clang-format on

struct TPDFRenderer::TRun {
  explicit TRun(std::string_view Content) : Tokens(Content) {}

  TPDFContentTokenizer Tokens;
  // Views into the content text, which outlives the run.
  std::vector<std::string_view> Operands;
  std::vector<TPDFGraphicsState> States;
  // q levels beyond kMaxStateDepth, answered by their Q without popping.
  size_t StateOverflow = 0;
  TPDFGraphicsState State;
  // Operands of the next show operator (and entries of the next dash array).
  size_t ShowCount = 0;
  bool PathOpen = false;
  // Between BT and ET.
  bool InText = false;
  // The device extent of the open path and the length of its segments, for
  // the area its paint charges to the page's budget.
  struct {
    double Left = 0, Bottom = 0, Right = 0, Top = 0, Length = 0;
    bool Empty = true;
  } Extent;
  bool Visible = true;
  // Set by d1: the colour operators are ignored from then on.
  bool UncolouredGlyph = false;
  // One entry per open marked-content sequence: the visibility before it.
  std::vector<bool> Marked;
  TPDFDictionary* Resources = nullptr;
};

}  // namespace pdf
