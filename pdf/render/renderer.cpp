/*
 * Runs PDF content as a stack machine: tokens that are no known operator pile up as operands, and
 * an operator takes its own from the top, then changes the graphics state or calls the sink.
 * InterpretContent finds a source's bytes and resources, opens a TRun for them and gives it to
 * RunLoop, which passes token after token to Dispatch. Content can run inside content, so the
 * sink, the work budget and the text-only flags live in the renderer, while operands, saved states
 * and marked-content visibility belong to the run. Standard exceptions end the content being run
 * and are kept as an error text.
 */
#include "pdf/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <unordered_map>

#include "pdf/core/content_limits.h"
#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_warnings.h"
#include "pdf/core/structure.h"
#include "pdf/document/page_tree.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

namespace {

// A token of at most three characters as one number: its characters and its
// length, so that no two such tokens share one.
uint32_t OperatorKey(std::string_view Token) {
  // The length sits in the top byte and the characters fill the bytes from the lowest up: "Tf"
  // gives 0x02006654. Longer tokens would share the key of their first three characters, so
  // Dispatch keeps them out of the lookup.
  uint32_t key = static_cast<uint32_t>(std::min<size_t>(Token.size(), 3)) << 24;
  for (size_t i = 0; i < Token.size() && i < 3; ++i) key |= uint32_t{static_cast<uint8_t>(Token[i])} << (8 * i);
  return key;
}

// In the order of the crop types 1 to 5, which RenderBox uses as index plus one; the default type
// 2 is the CropBox.
const char* const kBoxNames[] = {"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"};

}  // namespace

bool TPDFRenderer::PlacesText(TOp Op) {
  switch (Op) {
    case TOp::op_q:
    case TOp::op_Q:
    case TOp::op_cm:
    case TOp::opArray:
    case TOp::opDo:
    case TOp::opBI: return true;
    // Relies on the order of TOp: the text operators must stay together from opBT to op_d1, as
    // Dispatch also expects.
    default: return Op >= TOp::opBT && Op <= TOp::op_d1;
  }
}

TPDFRenderer::TPDFRenderer(TPDFFontCollection* FontCollection) : FFontCol(FontCollection) {}

TPDFRenderer::~TPDFRenderer() = default;

// The order matters little among the lists, but names, lists and state pointers must go together:
// a name that outlived its list would lead to a wrong or absent colour space.
void TPDFRenderer::ClearCachedResources() {
  FSeparationColors.clear();
  FDeviceNColors.clear();
  FLabColors.clear();
  FIndexedColors.clear();
  // The names carry indexes into the lists just emptied.
  FColorSpaceNames.clear();
  // A state kept for the next interpretation must not point at a freed pattern.
  FInitialState.FillPattern = nullptr;
  FInitialState.StrokePattern = nullptr;
  FPatterns.clear();
  // The cell images went with their patterns, so the count that limits them starts again.
  FCellImagePixels = 0;
}

TPDFObject* TPDFRenderer::FindObject(TPDFIndRef* Ref) const {
  if (Ref == nullptr) return nullptr;
  return OnFindObject ? OnFindObject(Ref) : Ref->Obj();
}

// A direct object comes back as it is, so callers can pass a dictionary or array value without
// asking which kind it is. The answer can be null when a reference leads nowhere.
TPDFObject* TPDFRenderer::Follow(TPDFObject* Obj) const {
  TPDFIndRef* ref = IndRefOf(Obj);
  return ref != nullptr ? FindObject(ref) : Obj;
}

// Only lookups that start at the current page dictionary are remembered; SetPageDict empties that
// memory. Other dictionaries, such as a form's, climb again on each call.
TPDFObject* TPDFRenderer::FindInheritedValue(TPDFDictionary* Dict, const std::string& Key) const {
  if (Dict != nullptr && Dict == FPageDict) {
    if (const auto kept = FPageInherited.find(Key); kept != FPageInherited.end()) return kept->second;
  }
  TPDFObject* value = nullptr;
  ClimbParentChain(
      Dict, [this](TPDFDictionary* Node) { return DictionaryOf(Follow(Node->FindValueByKeyName("Parent", false))); },
      [&](TPDFDictionary* Node) {
        // The climb stops at the first node whose value resolves. An entry whose reference leads
        // to nothing counts as missing, and the parent is asked next.
        value = Follow(Node->FindValueByKeyName(Key, false));
        return value != nullptr;
      });
  // A null is kept too, so that a key missing from the whole chain is not climbed for again.
  if (Dict != nullptr && Dict == FPageDict) FPageInherited.emplace(Key, value);
  return value;
}

// The names are tried in turn: TrimBox, then CropBox, then MediaBox. A box that fails halfway may
// leave numbers in v, but the outputs are written only after one box has given all four.
bool TPDFRenderer::GetPageBox(const std::string& Name, double& Left, double& Bottom, double& Right, double& Top) const {
  // A damaged box (not four numbers) falls back as a missing one does.
  std::vector<std::string> names{Name};
  if (Name != "MediaBox") {
    if (Name != "CropBox") names.emplace_back("CropBox");
    names.emplace_back("MediaBox");
  }
  double v[4];
  const auto read = [&](const std::string& Key) {
    TPDFArray* array = ArrayOf(FindInheritedValue(FPageDict, Key));
    if (array == nullptr || array->Count() < 4) return false;
    for (int32_t i = 0; i < 4; ++i) {
      TPDFNumeric* n = NumericOf(Follow(array->GetItem(i)));
      if (n == nullptr) return false;
      v[i] = n->AsDouble();
    }
    return true;
  };
  if (std::none_of(names.begin(), names.end(), read)) return false;
  // The corners may be given in either order: [612 792 0 0] reads as Left 0, Bottom 0, Right 612,
  // Top 792.
  Left = std::min(v[0], v[2]);
  Right = std::max(v[0], v[2]);
  Bottom = std::min(v[1], v[3]);
  Top = std::max(v[1], v[3]);
  return true;
}

// Both boxes start at the struct's default of 612 x 792, which stands when the page has no usable
// box. The result is their overlap: a CropBox reaching to 700 in a MediaBox 612 wide ends at 612.
TPDFRenderer::TPageBox TPDFRenderer::RenderBox() const {
  TPageBox box;
  const int32_t crop = std::clamp(FCropType, 1, 5);
  GetPageBox(kBoxNames[crop - 1], box.Left, box.Bottom, box.Right, box.Top);
  TPageBox media;
  GetPageBox("MediaBox", media.Left, media.Bottom, media.Right, media.Top);
  box.Left = std::max(box.Left, media.Left);
  box.Bottom = std::max(box.Bottom, media.Bottom);
  box.Right = std::min(box.Right, media.Right);
  box.Top = std::min(box.Top, media.Top);
  return box;
}

void TPDFRenderer::StartPage(bool TextFonts) {
  FUseInitialState = false;
  // The collection is handed in from outside and holds this flag itself, so it has to be set again
  // for each page before any font is selected.
  if (FFontCol != nullptr) FFontCol->UsingTextFunnel = TextFonts;
  if (FDPI == 0) FDPI = 1;
  FGlyphProceduresRun = FGlyphProcedureSwayed = false;
}

TPDFGlyphMaskCache* TPDFRenderer::GlyphMasks() const {
  return FFontCol != nullptr && FFontCol->Store != nullptr ? &FFontCol->Store->GlyphMasks() : nullptr;
}

void TPDFRenderer::InterpretFrom(TPDFContentSink& Sink, const TPDFXForm& Device, TPDFObject* Source,
                                 TPDFIndRef* ContainerIR) {
  // Set before the content runs, since InterpretContent copies CanvasMat into the first graphics
  // state. StartMatrix keeps the starting value while CanvasMat follows the state.
  CanvasMat = Device;
  StartMatrix = CanvasMat;
  InterpretContent(Sink, Source, nullptr, ContainerIR);
}

void TPDFRenderer::InterpretText(TPDFContentSink& Sink, const std::string& Content, TPDFDictionary* Resources) {
  CanvasMat = IdentityXForm;
  StartMatrix = CanvasMat;
  // With a null source, SourceResources answers ParentResources for the given text, so this is how
  // Resources reaches the run. It stays set after the call.
  ParentResources = Resources;
  InterpretContent(Sink, nullptr, &Content, nullptr);
}

// A dictionary read with a text of its own uses its own Resources, without climbing, or else the
// caller's. A page inherits them through its parents. A stream without any borrows the caller's
// only when it has no type or is an XObject; with another type it runs without resources.
TPDFDictionary* TPDFRenderer::SourceResources(TPDFObject* Source, const std::string* Text) const {
  if (Source == nullptr) return Text != nullptr ? ParentResources : nullptr;
  if (TPDFDictionary* dict = DictionaryOf(Source)) {
    if (Text != nullptr) {
      TPDFDictionary* own = DictionaryOf(Follow(dict->FindValueByKeyName("Resources", false)));
      return own != nullptr ? own : ParentResources;
    }
    return DictionaryOf(FindInheritedValue(dict, "Resources"));
  }
  if (TPDFStream* stream = StreamOf(Source)) {
    TPDFDictionary* dict = stream->Dictionary();
    if (TPDFDictionary* own = DictionaryOf(FindInheritedValue(dict, "Resources"))) return own;
    const std::string type = dict->DictType();
    return type.empty() || type == "XObject" ? ParentResources : nullptr;
  }
  return nullptr;
}

// The hooks work on the stream object itself, so decoding must stay between them: it is decrypted
// for this reading and encrypted again afterwards. Without a reference neither hook is called.
std::string TPDFRenderer::DecodedStream(TPDFStream* Stream, TPDFIndRef* Ref, size_t MaxSize) {
  if (Ref != nullptr && OnDecrypt) OnDecrypt(Stream, Ref);
  std::string data = Stream->GetDecodedStream(MaxSize);
  if (Ref != nullptr && OnEncrypt) OnEncrypt(Stream, Ref);
  return data;
}

std::string TPDFRenderer::DecodedContent(TPDFStream* Stream, TPDFIndRef* Ref) {
  const size_t allowed = FBudget->ContentBytesLeft();
  // One byte more than allowed tells a stream that goes on from one that ends there.
  std::string data = allowed > 0 ? DecodedStream(Stream, Ref, allowed + 1) : std::string();
  // With 100 bytes left, 101 are asked for: 101 received means cut and trimmed to 100, while
  // exactly 100 means the stream ended in time. With nothing left nothing is decoded, and any
  // stream that has raw data counts as cut.
  const bool cut = data.size() > allowed || (allowed == 0 && !Stream->Stream().empty());
  if (cut) data.resize(allowed);
  FBudget->ChargeContent(data.size(), cut);
  return data;
}

// The order of the tests decides: a stream or string source wins over Text, and Text wins over a
// dictionary's Contents. A stream source without a container reference gives empty content.
std::string TPDFRenderer::BuildContentSource(TPDFObject* Source, const std::string* Text, TPDFIndRef* ContainerIR) {
  if (Source == nullptr) return Text != nullptr ? *Text : std::string();
  if (TPDFStream* stream = StreamOf(Source)) {
    return ContainerIR != nullptr ? DecodedContent(stream, ContainerIR) : std::string();
  }
  if (TPDFString* string = StringOf(Source)) return string->AsString();
  TPDFDictionary* dict = DictionaryOf(Source);
  if (dict == nullptr) return {};
  if (Text != nullptr) return *Text;
  TPDFObject* contents = dict->FindValueByKeyName("Contents", false);
  if (TPDFStream* stream = StreamOf(Follow(contents))) return DecodedContent(stream, IndRefOf(contents));
  TPDFArray* array = ArrayOf(Follow(contents));
  if (array == nullptr) return {};
  // The parts are joined once their sizes are known, so that each byte is
  // copied once rather than again at every growth of the whole.
  std::vector<std::string> parts;
  size_t total = 0;
  for (int32_t i = 0; i < array->Count(); ++i) {
    TPDFObject* item = array->GetItem(i);
    if (TPDFStream* stream = StreamOf(Follow(item))) {
      parts.push_back(DecodedContent(stream, IndRefOf(item)));
      // One more byte for the space added after each part.
      total += parts.back().size() + 1;
    }
  }
  std::string result;
  result.reserve(total);
  for (std::string& part : parts) {
    result += part;
    // The space keeps the last token of a part from growing into the first of the next: "q"
    // followed by "BT" would otherwise read as "qBT".
    result += ' ';
    // Frees each part as soon as it is copied, so that the parts and the whole are not both held
    // to the end.
    std::string().swap(part);
  }
  return result;
}

std::shared_ptr<const std::string> TPDFRenderer::KeptContentSource(TPDFObject* Source, const std::string* Text,
                                                                   TPDFIndRef* ContainerIR) {
  // Text given, strings and streams read without a container decode
  // nothing. A page is known by its number, a stream by the reference it is
  // decoded (and decrypted) through.
  TPDFKeptContent::TObjectKey key;
  if (Text == nullptr && StreamOf(Source) != nullptr && ContainerIR != nullptr) {
    key = {ContainerIR->ObjNum, ContainerIR->GenNum};
  } else if (Text == nullptr && DictionaryOf(Source) != nullptr) {
    key = {Source->IndObjNum(), Source->IndGenNum()};
  }
  // A page dictionary without an object number of its own has nothing to be found by again, so it
  // is built anew each time, as are the sources that got no key above.
  if (FKeptContent == nullptr || key.ObjNum <= 0) return nullptr;
  const size_t before = FBudget->ContentBytes();
  // The bytes already charged are part of the lookup, because they decide how much the budget lets
  // through: the same stream met later on the page could be cut elsewhere.
  if (const TPDFKeptContent::TEntry* kept = FKeptContent->Find(key, before)) {
    // A replay costs the budget what the first decoding did, so that each run over the page is cut
    // at the same place.
    FBudget->ChargeContent(kept->Bytes, kept->Cut);
    return kept->Content;
  }
  const size_t cuts = FBudget->ContentCuts();
  TPDFKeptContent::TEntry entry;
  entry.Content = std::make_shared<const std::string>(BuildContentSource(Source, Text, ContainerIR));
  entry.Before = before;
  entry.Bytes = FBudget->ContentBytes() - before;
  // One source may decode several streams, so a cut is recognised by the budget's counter having
  // moved during the build.
  entry.Cut = FBudget->ContentCuts() != cuts;
  // Taken before the entry is moved into the store, which leaves the entry's own pointer empty.
  std::shared_ptr<const std::string> content = entry.Content;
  FKeptContent->Keep(key, std::move(entry));
  return content;
}

// Can be entered again while content is running: a null FSink marks the outermost call, and the
// outer sink is put back at the end. Each call clears the error text first, so it speaks of the
// content run last.
void TPDFRenderer::InterpretContent(TPDFContentSink& Sink, TPDFObject* Source, const std::string* Text,
                                    TPDFIndRef* ContainerIR) {
  FErrorDesc.clear();
  TPDFContentSink* outerSink = FSink;
  // The page's account opens with its outermost content; a pattern cell's
  // renderer charges the account of the page it paints on.
  const bool pageLevel = outerSink == nullptr && FBudget == &FOwnBudget;
  if (pageLevel) {
    const TPageBox box = RenderBox();
    // The budget measures painting in page areas, so it starts with the area of the box drawn, 612
    // x 792 = 484704 for the default one.
    FBudget->Start((box.Right - box.Left) * (box.Top - box.Bottom));
  }
  if (outerSink == nullptr) {
    FTextOnly = Sink.Needs().TextOnly;
    FTextEnded = false;
    FFontLost = false;
  }
  FSink = &Sink;
  std::string content;
  std::shared_ptr<const std::string> kept;
  // The tokenizer and the operands are views into content or kept, so those two are declared first
  // and outlive the run.
  std::optional<TRun> run;
  try {
    kept = KeptContentSource(Source, Text, ContainerIR);
    if (kept == nullptr) content = BuildContentSource(Source, Text, ContainerIR);
    run.emplace(kept != nullptr ? std::string_view(*kept) : std::string_view(content));
    run->Resources = SourceResources(Source, Text);
    if (Source != nullptr && Source->Owner() != nullptr) FStructure = Source->Owner();
    // For a stream, its dictionary's owner replaces the one just taken from the source.
    if (TPDFStream* stream = StreamOf(Source)) FStructure = stream->Dictionary()->Owner();
    run->Operands.reserve(100);
    if (FUseInitialState) {
      // Good for one interpretation only: content run inside this one starts from a fresh state
      // again.
      FUseInitialState = false;
      run->State = FInitialState;
    } else {
      // An unbalanced Q goes back to the clip this content started with.
      run->State.ClipRegion = Sink.CurrentClip();
    }
    // The text matrices start over even when the initial state was handed in, and the CTM comes
    // from the renderer, not from that state.
    run->State.TM = IdentityXForm;
    run->State.TLM = IdentityXForm;
    run->State.DrawnTM = IdentityXForm;
    run->State.CTM = CanvasMat;
    RunLoop(*run);
    // A form that failed inside the page leaves its error, and then the annotations stay undrawn.
    TPDFDictionary* page = DictionaryOf(Source);
    if (page != nullptr && FErrorDesc.empty()) DrawAnnotations(*run, page);
  } catch (const std::exception& e) {
    // Damage met while the content was still being decoded happens before the run exists and gives
    // position 0; later damage counts from 1.
    const size_t position = run ? run->Tokens.Position() + 1 : 0;
    FErrorDesc = std::string("Rendering exception: ") + e.what() + "\r\nToken position " + std::to_string(position);
    // A reader of text alone keeps what it found before the damage and no
    // more: the damaged form's caller does not go on either.
    if (FTextOnly) FTextEnded = true;
  }
  // Levels the content left open are closed, so that its caller's own
  // restore takes the sink back to the caller's level.
  if (run) {
    // A text object left open ends with its content.
    if (run->InText) Sink.EndText();
    // Each entry in States stands for one SaveState call. Levels past the depth limit reached
    // neither, so this count closes exactly what is open.
    for (size_t level = 0; level < run->States.size(); ++level) Sink.RestoreState();
  }
  FSink = outerSink;
  // The error left when the outermost content ends is the one the caller sees: it is told once.
  if (outerSink == nullptr && !FErrorDesc.empty()) AddWarning(Source, TPDFWarningKind::wkContent, FErrorDesc);
  // Content ended by a stop request was not cut for its size, so no warning is given then.
  if (pageLevel && FBudget->Spent() && !FBudget->Stopped()) WarnContentCut(Source);
  if (pageLevel && !FBudget->Stopped()) WarnOversizedContent(Source);
}

void TPDFRenderer::WarnOversizedContent(TPDFObject* Source) const {
  if (FBudget->ContentCut()) {
    AddWarning(Source, TPDFWarningKind::wkContentCut,
               "Content cut: the page's content decodes to more than any real page's (" +
                   std::to_string(FBudget->ContentBytes()) + " bytes read); the rest of it is left out");
  }
  if (FBudget->StringCut()) {
    AddWarning(Source, TPDFWarningKind::wkContentCut,
               "Content cut: the page shows a string longer than any real one; only its first " +
                   std::to_string(kMaxShownStringSize) + " bytes are shown");
  }
}

void TPDFRenderer::WarnContentCut(TPDFObject* Source) const {
  AddWarning(Source, TPDFWarningKind::wkContentCut,
             "Content cut: the page asks for more work than any real page (" + std::to_string(FBudget->Operators()) +
                 " operators, " + std::to_string(static_cast<int64_t>(FBudget->PaintedAreas())) +
                 " page areas painted); the rest of its content is left out");
}

// An empty token is the end of the content. FTextEnded may have been set by content run inside
// this one, so it is asked again before each token, as the budget is.
void TPDFRenderer::RunLoop(TRun& Run) {
  // A spent budget ends every content being run, down to the page's own.
  for (std::string_view token = Run.Tokens.NextToken(); !token.empty() && !FBudget->Spent() && !FTextEnded;
       token = Run.Tokens.NextToken()) {
    Dispatch(Run, token);
  }
}

void TPDFRenderer::Dispatch(TRun& Run, std::string_view Token) {
  // Looked up by OperatorKey, which is cheaper to hash than the text.
  static const std::unordered_map<uint32_t, TOp> kOps = [] {
    const std::pair<std::string_view, TOp> names[] = {
        {"q", TOp::op_q},     {"Q", TOp::op_Q},      {"BDC", TOp::opBDC},        {"BMC", TOp::opBMC},
        {"EMC", TOp::opEMC},  {"[", TOp::opArray},   {"BT", TOp::opBT},          {"ET", TOp::opET},
        {"Tf", TOp::opTf},    {"Tm", TOp::opTm},     {"Td", TOp::opTd},          {"TD", TOp::opTD},
        {"T*", TOp::opTStar}, {"Tz", TOp::opTz},     {"Ts", TOp::opTs},          {"Tr", TOp::opTr},
        {"Tc", TOp::opTc},    {"Tw", TOp::opTw},     {"TL", TOp::opTL},          {"Tj", TOp::opTj},
        {"TJ", TOp::opTJ},    {"'", TOp::opQuote},   {"\"", TOp::opDoubleQuote}, {"d1", TOp::op_d1},
        {"m", TOp::op_m},     {"l", TOp::op_l},      {"c", TOp::op_c},           {"v", TOp::op_v},
        {"y", TOp::op_y},     {"re", TOp::op_re},    {"h", TOp::op_h},           {"S", TOp::op_S},
        {"s", TOp::op_s},     {"f", TOp::op_f},      {"F", TOp::op_F},           {"f*", TOp::op_fStar},
        {"B", TOp::op_B},     {"B*", TOp::op_BStar}, {"b", TOp::op_b},           {"b*", TOp::op_bStar},
        {"n", TOp::op_n},     {"W", TOp::op_W},      {"W*", TOp::op_WStar},      {"w", TOp::op_w},
        {"J", TOp::op_J},     {"j", TOp::op_j},      {"M", TOp::op_M},           {"d", TOp::op_d},
        {"cm", TOp::op_cm},   {"gs", TOp::op_gs},    {"cs", TOp::op_cs},         {"CS", TOp::op_CS},
        {"sc", TOp::op_sc},   {"scn", TOp::op_scn},  {"SC", TOp::op_SC},         {"SCN", TOp::op_SCN},
        {"g", TOp::op_g},     {"G", TOp::op_G},      {"rg", TOp::op_rg},         {"RG", TOp::op_RG},
        {"k", TOp::op_k},     {"K", TOp::op_K},      {"sh", TOp::op_sh},         {"Do", TOp::opDo},
        {"BI", TOp::opBI}};
    std::unordered_map<uint32_t, TOp> ops;
    for (const auto& [name, op] : names) ops.emplace(OperatorKey(name), op);
    return ops;
  }();
  // No operator is longer than three characters or starts as a number, a
  // name or a string does: such tokens are operands, and looking them up
  // cost more than anything else done with them here.
  const bool operand = Token.empty() || Token.size() > 3 ||
                       std::string_view("0123456789+-./(<").find(Token[0]) != std::string_view::npos;
  const auto it = operand ? kOps.end() : kOps.find(OperatorKey(Token));
  if (it == kOps.end()) {
    // Names, numbers and strings land here, and so does any short word the table lacks. Operators
    // read from the top of the stack, so such leftovers lie below their own operands.
    PushOperand(Run, Token);
    return;
  }
  const TOp op = it->second;
  // Charged before the text-only test, so operators that are read over cost the budget too.
  FBudget->ChargeOperator();
  if (FTextOnly && !PlacesText(op)) {
    // What is read over leaves no operands behind for the next operator.
    Run.Operands.clear();
    return;
  }
  switch (op) {
    case TOp::op_q: SaveGraphicsState(Run); break;
    case TOp::op_Q: RestoreGraphicsState(Run, true); break;
    case TOp::opBDC: {
      // Operands come off in reverse: for "/OC /MC0 BDC" the properties /MC0 are popped first,
      // then the tag /OC.
      const std::string_view properties = PopString(Run);
      const std::string_view tag = PopString(Run);
      BeginMarkedContent(Run, tag, properties);
      break;
    }
    case TOp::opBMC: BeginMarkedContent(Run, PopString(Run), {}); break;
    case TOp::opEMC: EndMarkedContent(Run); break;
    case TOp::opArray: CollectArray(Run); break;
    case TOp::opDo: DoXObject(Run, PopString(Run)); break;
    case TOp::opBI: DoInlineImage(Run); break;
    default:
      // The ranges follow the order of TOp: text up to op_d1, graphics up to op_gs, colour after
      // that. A new operator must be put into the range of the method that handles it.
      if (op <= TOp::op_d1) {
        DispatchText(Run, op);
      } else if (op <= TOp::op_gs) {
        DispatchGraphics(Run, op);
      } else {
        DispatchColor(Run, op);
      }
  }
}

void TPDFRenderer::PushOperand(TRun& Run, std::string_view Token) {
  if (Token.empty()) return;
  if (Run.Operands.size() >= kMaxOperands) {
    // At 1048576 tokens the first 524288 go at once, so the costly shift of the rest happens once
    // in half a million pushes, not at each one.
    Run.Operands.erase(Run.Operands.begin(), Run.Operands.begin() + kMaxOperands / 2);
  }
  Run.Operands.push_back(Token);
}

// A missing operand reads as 0, so short operand lists do not end the content. Callers get the
// last number written first.
double TPDFRenderer::PopNumber(TRun& Run) {
  if (Run.Operands.empty()) return 0;
  const std::string_view token = Run.Operands.back();
  Run.Operands.pop_back();
  return PDFStrToFloat(std::string(token));
}

std::string_view TPDFRenderer::PopString(TRun& Run) {
  if (Run.Operands.empty()) return {};
  const std::string_view token = Run.Operands.back();
  Run.Operands.pop_back();
  return token;
}

// The elements stay on the operand stack as separate tokens, and ShowCount tells how many of the
// topmost belong to the array: [(A) -120 (B)] leaves three. An array that is never closed takes
// the tokens up to the end of the content.
void TPDFRenderer::CollectArray(TRun& Run) {
  Run.ShowCount = 0;
  for (std::string_view token = Run.Tokens.NextToken(); !token.empty() && token != "]";
       token = Run.Tokens.NextToken()) {
    PushOperand(Run, token);
    ++Run.ShowCount;
  }
  // PushOperand may have dropped older tokens, so the count must not exceed what is still there.
  Run.ShowCount = std::min(Run.ShowCount, Run.Operands.size());
}

TPDFDictionary* TPDFRenderer::ResourceDict(const TRun& Run, const std::string& Category) const {
  if (Run.Resources == nullptr) return nullptr;
  return DictionaryOf(Follow(Run.Resources->FindValueByKeyName(Category, false)));
}

void TPDFRenderer::SaveGraphicsState(TRun& Run) {
  // The sink holds the current clip, so it is copied into the state before the state is pushed;
  // the matching Q restores it from there.
  Run.State.ClipRegion = FSink->CurrentClip();
  if (Run.States.size() >= kMaxStateDepth) {
    // Counted only, with neither the state nor the sink pushed, so that both stacks keep the same
    // depth.
    ++Run.StateOverflow;
    return;
  }
  Run.States.push_back(Run.State);
  FSink->SaveState();
}

void TPDFRenderer::RestoreGraphicsState(TRun& Run, bool ReselectFont) {
  // A Q inside a text object takes back the clip its glyphs gave so far.
  if (Run.InText) FSink->EndText();
  if (Run.StateOverflow > 0) {
    --Run.StateOverflow;
    // After 1026 q the first two Q return to the 1024th saved state without removing it; the third
    // pops it.
    Run.State = Run.States.back();
    // The sink's state goes back to the top level's too, which stays open.
    FSink->RestoreState();
    FSink->SaveState();
  } else if (!Run.States.empty()) {
    Run.State = std::move(Run.States.back());
    Run.States.pop_back();
    FSink->RestoreState();
  }
  // Comes after the sink's own restore and runs even for a Q with nothing saved, which then takes
  // clip and matrix from the state as it stands.
  FSink->RestoreClip(Run.State.ClipRegion);
  CanvasMat = Run.State.CTM;
  if (ReselectFont) SelectFont(Run);
}

void TPDFRenderer::BeginMarkedContent(TRun& Run, std::string_view Tag, std::string_view Properties) {
  // Pushed for every tag, before any return below, so that each EMC finds the visibility that held
  // before its own opening.
  Run.Marked.push_back(Run.Visible);
  if (Tag != "/OC" || Properties.size() < 2 || Properties[0] != '/') return;
  TPDFDictionary* properties = ResourceDict(Run, "Properties");
  if (properties == nullptr) return;
  // The reference is kept beside the group, because the layer states are matched by reference and
  // not by the dictionary.
  TPDFIndRef* ref = IndRefOf(properties->FindValueByKeyName(std::string(Properties.substr(1)), false));
  TPDFDictionary* group = DictionaryOf(FindObject(ref));
  if (group == nullptr) return;
  const std::string type = group->DictType();
  if (type == "OCG") {
    for (const TPDFOCGState& state : FOCGStateList) {
      // A shown layer inside a hidden one stays hidden. A group that is not in the list leaves the
      // visibility as it was.
      if (SameRef(state.OCGIndRef, ref)) Run.Visible = Run.Visible && state.Show;
    }
  } else if (type == "OCMD") {
    Run.Visible = EvaluateOCMD(group);
  }
}

void TPDFRenderer::EndMarkedContent(TRun& Run) {
  if (Run.Marked.empty()) {
    // An EMC without an opening makes the content visible.
    Run.Visible = true;
    return;
  }
  Run.Visible = Run.Marked.back();
  Run.Marked.pop_back();
}

// A group missing from the list counts as shown; with several entries for it, one hidden entry is
// enough to hide it.
bool TPDFRenderer::GroupShown(const TPDFIndRef* Group) const {
  for (const TPDFOCGState& state : FOCGStateList) {
    if (SameRef(state.OCGIndRef, Group) && !state.Show) return false;
  }
  return true;
}

bool TPDFRenderer::EvaluateOCMD(TPDFDictionary* OCMD) const {
  std::vector<TPDFIndRef*> groups;
  TPDFObject* entry = OCMD->FindValueByKeyName("OCGs", false);
  TPDFObject* value = Follow(entry);
  // A single group counts only when given by reference, since GroupShown has nothing else to match
  // it by.
  if (IndRefOf(entry) != nullptr && DictionaryOf(value) != nullptr) {
    groups.push_back(IndRefOf(entry));
  } else if (TPDFArray* array = ArrayOf(value)) {
    for (int32_t i = 0; i < array->Count(); ++i) {
      TPDFIndRef* ref = IndRefOf(array->GetItem(i));
      if (ref != nullptr && DictionaryOf(FindObject(ref)) != nullptr) groups.push_back(ref);
    }
  }
  TPDFName* policyName = NameOf(Follow(OCMD->FindValueByKeyName("P", false)));
  const std::string policy = policyName != nullptr ? policyName->Name() : "AnyOn";
  size_t on = 0;
  for (TPDFIndRef* group : groups) on += GroupShown(group) ? 1 : 0;
  // With two groups, one of them shown, on and off are both 1: AnyOn and AnyOff hold, AllOn and
  // AllOff do not.
  const size_t off = groups.size() - on;
  if (policy == "AllOn") return off == 0;
  if (policy == "AnyOn") return on > 0;
  if (policy == "AllOff") return on == 0;
  if (policy == "AnyOff") return off > 0;
  return false;
}

}  // namespace pdf
