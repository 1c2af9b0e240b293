/*
 * Encodes caller-supplied samples with OpenJPEG into a string in memory. The codec writes through
 * the Write, Skip and Seek callbacks, which share one TOutput as their user data, and a failure is
 * thrown as a runtime_error. WritePaletteJP2 takes a bare codestream from WriteJPEG2000 and wraps
 * it in JP2 boxes built by hand.
 */
#include "tests/support/jpeg2000_samples.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

// The encoder's output: it seeks back to patch box lengths in a JP2 file.
struct TOutput {
  std::string Bytes;
  // Where the next write lands; after a skip it may lie past the end of Bytes, and the next Write
  // fills the gap with zeros.
  size_t Position = 0;
};

OPJ_SIZE_T Write(void* Buffer, OPJ_SIZE_T Count, void* UserData) {
  auto* out = static_cast<TOutput*>(UserData);
  // The string grows but is not cut, so a write after seeking back replaces bytes in place: 4
  // bytes at position 40 of 100 leave the size at 100.
  if (out->Bytes.size() < out->Position + Count) out->Bytes.resize(out->Position + Count);
  std::memcpy(out->Bytes.data() + out->Position, Buffer, Count);
  out->Position += Count;
  return Count;
}

OPJ_OFF_T Skip(OPJ_OFF_T Count, void* UserData) {
  static_cast<TOutput*>(UserData)->Position += size_t(Count);
  return Count;
}

OPJ_BOOL Seek(OPJ_OFF_T Offset, void* UserData) {
  static_cast<TOutput*>(UserData)->Position = size_t(Offset);
  return OPJ_TRUE;
}

OPJ_COLOR_SPACE CodecColour(J2KColour Colour) {
  switch (Colour) {
    case J2KColour::sRGB: return OPJ_CLRSPC_SRGB;
    case J2KColour::Grey: return OPJ_CLRSPC_GRAY;
    case J2KColour::sYCC: return OPJ_CLRSPC_SYCC;
    case J2KColour::CMYK: return OPJ_CLRSPC_CMYK;
    default: return OPJ_CLRSPC_UNSPECIFIED;
  }
}

// Swallows the codec's messages; failures are noticed through return values instead.
void Quiet(const char*, void*) {}

// Big-endian, keeping the low 16 bits: 300 becomes 01 2C.
std::string Big16(int V) { return {char(V >> 8), char(V)}; }
std::string Big32(uint32_t V) { return Big16(int(V >> 16)) + Big16(int(V & 0xFFFF)); }
// The length counts its own 4 bytes and the 4 of the type, so 14 bytes of content give 22.
std::string Box(const char* Type, const std::string& Content) {
  return Big32(uint32_t(Content.size() + 8)) + Type + Content;
}

}  // namespace

std::string WriteJPEG2000(int32_t Width, int32_t Height, const std::vector<J2KComponent>& Components, J2KColour Colour,
                          bool Codestream) {
  std::vector<opj_image_cmptparm_t> parms(Components.size());
  for (size_t c = 0; c < Components.size(); ++c) {
    const J2KComponent& k = Components[c];
    parms[c] = {};
    parms[c].dx = OPJ_UINT32(k.Dx);
    parms[c].dy = OPJ_UINT32(k.Dy);
    // Rounds up, so a width of 5 with Dx 2 gives 3 columns.
    parms[c].w = OPJ_UINT32((Width + k.Dx - 1) / k.Dx);
    parms[c].h = OPJ_UINT32((Height + k.Dy - 1) / k.Dy);
    parms[c].prec = OPJ_UINT32(k.Precision);
    parms[c].sgnd = k.Signed ? 1 : 0;
  }
  std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(
      opj_image_create(OPJ_UINT32(parms.size()), parms.data(), CodecColour(Colour)), opj_image_destroy);
  if (!image) throw std::runtime_error("opj_image_create failed");
  // The image's extent on the reference grid has to be set here, apart from the component sizes
  // given at creation.
  image->x1 = OPJ_UINT32(Width);
  image->y1 = OPJ_UINT32(Height);
  for (size_t c = 0; c < Components.size(); ++c) {
    const J2KComponent& k = Components[c];
    // The copy below fills a plane of exactly w x h samples, so a longer list would run past it.
    if (k.Samples.size() != size_t(parms[c].w) * parms[c].h) throw std::runtime_error("wrong sample count");
    std::copy(k.Samples.begin(), k.Samples.end(), image->comps[c].data);
    image->comps[c].alpha = k.Opacity ? 1 : 0;
  }
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  // Lossless, and as many resolution levels as the smallest grid allows.
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 0;
  parameters.cp_disto_alloc = 1;
  parameters.numresolution = 1;
  // Each further level halves the grid, so the smallest component side sets the limit: 8 gives 4
  // levels, and 32 or more reaches the cap of 6.
  int32_t smallest = std::min(Width, Height);
  for (const J2KComponent& k : Components) smallest = std::min({smallest, Width / k.Dx, Height / k.Dy});
  while (parameters.numresolution < 6 && (smallest >> parameters.numresolution) > 0) ++parameters.numresolution;
  // No transform across components, since they may differ in number and grid size.
  parameters.tcp_mct = 0;
  std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(
      opj_create_compress(Codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2), opj_destroy_codec);
  opj_set_error_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  TOutput out;
  std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(opj_stream_create(1 << 16, OPJ_FALSE),
                                                                opj_stream_destroy);
  // No free function is passed, because out is a local that the stream must not release.
  opj_stream_set_user_data(stream.get(), &out, nullptr);
  opj_stream_set_write_function(stream.get(), Write);
  opj_stream_set_skip_function(stream.get(), Skip);
  opj_stream_set_seek_function(stream.get(), Seek);
  // The order is fixed, and the first step that fails skips the rest.
  if (!opj_setup_encoder(codec.get(), &parameters, image.get()) ||
      !opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
      !opj_end_compress(codec.get(), stream.get())) {
    throw std::runtime_error("JPEG 2000 encoding failed");
  }
  stream.reset();
  return out.Bytes;
}

J2KComponent FlatComponent(int32_t Width, int32_t Height, int32_t Value, int32_t Precision) {
  J2KComponent c;
  c.Samples.assign(size_t(Width) * size_t(Height), Value);
  c.Precision = Precision;
  return c;
}

std::string WritePaletteJP2(int32_t Width, int32_t Height, const std::vector<int32_t>& Indexes,
                            const std::string& PaletteRGB) {
  J2KComponent index;
  index.Samples = Indexes;
  // The colour stays unspecified here because the colr box below states it.
  const std::string codestream = WriteJPEG2000(Width, Height, {index}, J2KColour::Unspecified, true);
  const int entries = int(PaletteRGB.size() / 3);
  // Height comes before width, then one component, a depth stored as bits minus one (7 for 8
  // bits), compression type 7 and two zero flags.
  const std::string ihdr = Big32(uint32_t(Height)) + Big32(uint32_t(Width)) + Big16(1) + "\x07\x07" +
                           std::string(2, '\0');
  // The explicit length keeps the zero bytes, which would otherwise end the literal. Colour space
  // 16 is sRGB.
  const std::string colr = std::string("\x01\x00\x00", 3) + Big32(16);
  // The entry count, three columns, and each column's depth minus one, followed by the entries
  // themselves.
  const std::string pclr = Big16(entries) + "\x03\x07\x07\x07" + PaletteRGB;
  std::string cmap;
  // Each output channel takes component 0 through the palette (mapping type 1), using column 0, 1
  // or 2 for red, green and blue.
  for (char column = 0; column < 3; ++column) cmap += Big16(0) + "\x01" + std::string(1, column);
  const std::string header = Box("ihdr", ihdr) + Box("colr", colr) + Box("pclr", pclr) + Box("cmap", cmap);
  return std::string("\x00\x00\x00\x0CjP  \r\n\x87\n", 12) + Box("ftyp", std::string("jp2 \0\0\0\0jp2 ", 12)) +
         Box("jp2h", header) + Box("jp2c", codestream);
}

}  // namespace testsupport
