// The parts of the media library (mediabunny) that the page's worker uses,
// bundled by the build into one script that sets FdswaveMedia: the formats
// it reads sound from, a reader of a Blob, and the decoder's sink.
export {
  Input,
  BlobSource,
  AudioSampleSink,
  MP4,
  QTFF,
  MATROSKA,
  WEBM,
  WAVE,
  OGG,
  FLAC,
  MP3,
  ADTS,
  MPEG_TS,
} from "mediabunny";
