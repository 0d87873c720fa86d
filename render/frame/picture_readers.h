// The six picture readers. Each takes (path, target, fit mode) and answers
// 0 placed, 1 cannot open or header unreadable, 2 other format or read error,
// 3 unsupported variant, -1 unsupported target depth.
#pragma once
#include "render/frame/picture_target.h"

int ReadBmpFile(const char* path, ImportTarget& target, int fit_mode);
int ReadGifFile(const char* path, ImportTarget& target, int fit_mode);
int ReadJpegFile(const char* path, ImportTarget& target, int fit_mode);
int ReadPcxFile(const char* path, ImportTarget& target, int fit_mode);
int ReadTgaFile(const char* path, ImportTarget& target, int fit_mode);
int ReadTifFile(const char* path, ImportTarget& target, int fit_mode);

// Reader bodies, run on the open import stream (ReadImportFile or
// ReadImportMemory of picture_import.h).
int ReadBmpStream(ImportTarget& target, int fit_mode);
int ReadGifStream(ImportTarget& target, int fit_mode);
int ReadJpegStream(ImportTarget& target, int fit_mode);
int ReadPcxStream(ImportTarget& target, int fit_mode);
int ReadTgaStream(ImportTarget& target, int fit_mode);
int ReadTifStream(ImportTarget& target, int fit_mode);
