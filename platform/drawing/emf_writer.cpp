#include "platform/drawing/emf_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/drawing/emf_format.h"

namespace platform {

namespace {

// Header with both extensions (pixel format and micrometres), and without.
constexpr uint32_t kHeaderSize = 108;
constexpr uint32_t kPlainHeaderSize = 88;
constexpr uint32_t kEofSize = 20;

int32_t Clamped(int64_t V) { return static_cast<int32_t>(std::min<int64_t>(V, INT32_MAX)); }

// A picture larger than the frame's fields hold keeps the largest frame:
// the header is still read, and the picture's own bounds are still right.
int32_t HundredthsOfMillimetre(int32_t Pixels) {
  return Clamped(static_cast<int64_t>(std::nearbyint(Pixels * 2540.0 / kMetafilePixelsPerInch)));
}

// Five inches are 127 millimetres exactly.
constexpr int64_t kDeviceStepPixels = 5 * static_cast<int64_t>(kMetafilePixelsPerInch);
constexpr int64_t kDeviceStepMillimetres = 127;

// The reference device's side in whole five-inch steps: the picture's side
// rounded up. Readers take the size of a device pixel from the device's
// pixels and whole millimetres; a device of the picture's own size, whose
// millimetres are rounded, would scale the picture by up to half a
// millimetre across it and shift what lies far from the origin by a pixel
// or more.
int64_t DeviceSteps(int32_t Pixels) {
  return std::max<int64_t>((Pixels + kDeviceStepPixels - 1) / kDeviceStepPixels, 1);
}

// The plain form's device: 96 pixels per inch, ten inches square.
constexpr uint32_t kPlainDevicePixels = 960;
constexpr uint32_t kPlainDeviceMillimetres = 254;

// The plain form's frame edge: whole hundredths of a millimetre, cut down.
uint32_t CutHundredths(int32_t Pixels) {
  const int64_t hundredths = int64_t{Pixels} * 2540 / static_cast<int64_t>(kMetafilePixelsPerInch);
  return static_cast<uint32_t>(std::min<int64_t>(hundredths, UINT32_MAX));
}

}  // namespace

TEmfWriter::TEmfWriter(int32_t Width, int32_t Height, TEmfHeaderForm Form)
    : FWidth(std::max(Width, 0)), FHeight(std::max(Height, 0)), FForm(Form) {}

bool TEmfWriter::Add(uint32_t Type, const TRecordBytes& Payload) {
  const uint64_t size = 8 + ((Payload.Size() + 3) & ~uint64_t{3});
  if (size > UINT32_MAX || FRecords.size() + size + kHeaderSize + kEofSize > kMaxMetafileBytes) return false;
  TRecordBytes head;
  head.U32(Type).U32(static_cast<uint32_t>(size));
  FRecords += head.Data();
  FRecords += Payload.Data();
  FRecords.resize(FRecords.size() + (size - 8 - Payload.Size()), '\0');
  ++FRecordCount;
  return true;
}

void TEmfWriter::AddBounds(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  if (Right < Left || Bottom < Top) return;
  if (!FHasBounds) {
    FLeft = Left, FTop = Top, FRight = Right, FBottom = Bottom;
    FHasBounds = true;
    return;
  }
  FLeft = std::min(FLeft, Left);
  FTop = std::min(FTop, Top);
  FRight = std::max(FRight, Right);
  FBottom = std::max(FBottom, Bottom);
}

uint32_t TEmfWriter::NewObject() {
  const auto free = std::find(FSlots.begin() + 1, FSlots.end(), false);
  if (free != FSlots.end()) {
    *free = true;
    return static_cast<uint32_t>(free - FSlots.begin());
  }
  if (FSlots.size() > kMaxMetafileObjects) return 0;
  FSlots.push_back(true);
  FMaxSlot = static_cast<uint32_t>(FSlots.size() - 1);
  return FMaxSlot;
}

void TEmfWriter::FreeObject(uint32_t Index) {
  if (Index > 0 && Index < FSlots.size()) FSlots[Index] = false;
}

void TEmfWriter::ReserveObjects(uint32_t Handles) {
  const size_t slots = std::min<size_t>(Handles, kMaxMetafileObjects + 1);
  if (slots <= FSlots.size()) return;
  FSlots.resize(slots, true);
  FMaxSlot = static_cast<uint32_t>(slots - 1);
}

void TEmfWriter::AppendExtendedDevice(TRecordBytes& Header) const {
  const int64_t stepsX = DeviceSteps(FWidth), stepsY = DeviceSteps(FHeight);
  Header.I32(Clamped(stepsX * kDeviceStepPixels)).I32(Clamped(stepsY * kDeviceStepPixels));
  Header.I32(Clamped(stepsX * kDeviceStepMillimetres)).I32(Clamped(stepsY * kDeviceStepMillimetres));
  Header.U32(0).U32(0).U32(0);  // no pixel format, no OpenGL
  Header.I32(Clamped(stepsX * kDeviceStepMillimetres * 1000)).I32(Clamped(stepsY * kDeviceStepMillimetres * 1000));
}

void TEmfWriter::AppendPlainDevice(TRecordBytes& Header) const {
  Header.U32(kPlainDevicePixels).U32(kPlainDevicePixels);
  Header.U32(kPlainDeviceMillimetres).U32(kPlainDeviceMillimetres);
}

std::string TEmfWriter::Finish() {
  const bool plain = FForm == TEmfHeaderForm::Plain;
  const uint32_t headerSize = plain ? kPlainHeaderSize : kHeaderSize;
  const uint32_t bytes = static_cast<uint32_t>(headerSize + FRecords.size() + kEofSize);
  TRecordBytes h;
  h.U32(EMR_HEADER).U32(headerSize);
  h.I32(FLeft).I32(FTop).I32(FRight).I32(FBottom);
  if (plain)
    h.I32(0).I32(0).U32(CutHundredths(FWidth)).U32(CutHundredths(FHeight));
  else
    h.I32(0).I32(0).I32(HundredthsOfMillimetre(FWidth) - 1).I32(HundredthsOfMillimetre(FHeight) - 1);
  h.U32(ENHMETA_SIGNATURE).U32(ENHMETA_VERSION).U32(bytes).U32(FRecordCount + 2);
  h.U16(static_cast<uint16_t>(FMaxSlot + 1)).U16(0);
  h.U32(0).U32(0).U32(0);  // no description, no palette
  if (plain)
    AppendPlainDevice(h);
  else
    AppendExtendedDevice(h);
  std::string file = h.Take();
  file += FRecords;
  TRecordBytes eof;
  eof.U32(EMR_EOF).U32(kEofSize).U32(0).U32(16).U32(kEofSize);
  file += eof.Data();
  FRecords.clear();
  FRecordCount = 0;
  return file;
}

}  // namespace platform
