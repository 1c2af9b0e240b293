/*
 * Ties a recording to a canvas's lifetime: construction starts the recorder, destruction stores
 * its finished file in the metafile, which must outlive the canvas.
 */
#include "platform/drawing/metafile.h"

#include "platform/drawing/metafile_recorder.h"

namespace platform {

// FEnhanced is kept, so a later canvas still records the same kind.
void TMetafile::Clear() {
  FWidth = 0;
  FHeight = 0;
  FData.clear();
}

TMetafileCanvas::TMetafileCanvas(TMetafile& Metafile)
    : TMetafileCanvas(Metafile, NewMetafileRecorder(Metafile.Enhanced() ? TMetafileKind::mkEMF : TMetafileKind::mkWMF,
                                                    Metafile.Width(), Metafile.Height())) {}

// Bases are initialised before members, so TCanvas gets Recorder before the move empties it.
TMetafileCanvas::TMetafileCanvas(TMetafile& Metafile, std::shared_ptr<TMetafileRecorder> Recorder)
    : TCanvas(FReference, Recorder), FMetafile(Metafile), FRecorder(std::move(Recorder)) {}

void TMetafileCanvas::TextOut(int32_t X, int32_t Y, const std::u16string& Text) {
  FRecorder->TextOut(X, Y, Text, Font);
}

// A graphics object still alive on the handle records nothing more.
TMetafileCanvas::~TMetafileCanvas() { FMetafile.SetData(FRecorder->Finish()); }

}  // namespace platform
