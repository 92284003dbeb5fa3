// The resize kernels, written once and compiled once per instruction-set path
// (ResizeScalar.cpp, ResizeSse2.cpp, ResizeAvx2.cpp). The including file
// opens the path's namespace and defines, before including this:
//   constexpr int VecFloats;          floats per vector (1 for scalar)
//   template <int P> void AccumulateHorz(const float* src, const float* w, int n, float* out);
//       out[k] = sum over t < n of w[t] * src[t * P + k], for k < P
//   void AccumulateVert(float* line, const float* rows, int rowFloats, const float* w, int n, int
//   len);
//       line[k] = sum over t < n of w[t] * rows[t * rowFloats + k], for k < len
//   void EncodeLinear(const float* in, int n, const uint16_t* table, uint16_t* out);
//       out[k] = table[EncodeIndex(in[k] clamped to 0..16320)] (ResizeLayout.h), for k < n
//   void RoundLevels(const float* in, int n, uint16_t* out);
//       out[k] = in[k] clamped to 0..16320 and rounded, for k < n
// This file includes nothing: everything it needs is included before the
// namespace opens, so no library template is instantiated per path.
//
// How a tile is made: its source rows are decoded a batch at a time (sRGB
// through the decode table, alpha-weighted colour for 4 channels) into the
// horizontal work area, pixel by pixel with the batch's rows side by side, so
// one weight scales every row and channel of a source pixel at once. The
// horizontal pass writes the tile's filtered rows into the vertical work
// area; the vertical pass sums them into one output line at a time, which is
// encoded into the destination. A resize along one axis skips the other pass.

template <TResizeFormatId Id, bool Src16> class TTileKernel {
  public:
    typedef typename std::conditional<Src16, uint16_t, uint8_t>::type TSample;
    static constexpr TResizeFormat Format = ResizeFormats[Id];
    static constexpr int C = Format.Channels;
    // Rows filtered together: as many as make whole vectors.
    static constexpr int Rows = C == 3 && VecFloats == 8 ? 8 : C == 1 ? 8 : 4;
    static constexpr int P = Rows * C; // floats per source pixel in the horizontal area
    static constexpr int VRowFloats = VertRowFloats(C);
    static_assert(P % VecFloats == 0 && Rows <= MaxBatchRows, "batch layout");

    TTileKernel(const TResizeJob& job, int32_t worker)
        : J(job), HWork(reinterpret_cast<float*>(job.HorzWork + size_t(worker) * job.HorzWorkSize)),
          Line(reinterpret_cast<float*>(job.VertWork + size_t(worker) * job.VertWorkSize)),
          VRows(Line + VRowFloats), VCapacity(job.VertWorkSize / (VRowFloats * 4) - 1) {}

    void Tile(int32_t tx, int32_t ty) {
        const int32_t ox0 = tx * KernelTileWidth;
        const int32_t nx = Min(KernelTileWidth, J.DstWidth - ox0);
        const int32_t oy0 = ty * KernelTileHeight;
        const int32_t ny = Min(KernelTileHeight, J.DstHeight - oy0);
        const bool widthChanges = J.SrcWidth != J.DstWidth;
        const bool heightChanges = J.SrcHeight != J.DstHeight;
        if (widthChanges && heightChanges)
            BothAxes(tx, ty, nx, ny, ox0, oy0);
        else if (widthChanges)
            WidthOnly(tx, nx, ny, ox0, oy0);
        else
            HeightOnly(ty, nx, ny, ox0, oy0);
    }

  private:
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

    const TSample* SrcRow(int32_t y) const {
        return reinterpret_cast<const TSample*>(J.Src + size_t(y) * J.SrcStride);
    }
    uint16_t* DstRow(int32_t y) const {
        return reinterpret_cast<uint16_t*>(J.Dst + size_t(y) * J.DstStride);
    }

    float Decode(TSample s) const {
        if (Format.Linear) return J.DecodeTable[Src16 && s > MaxLevel ? MaxLevel : s];
        return Src16 ? float(s) : float(s) * 64.0f;
    }

    static float AlphaLevel(TSample s) {
        if (Src16) return float(s > MaxLevel ? MaxLevel : s);
        return float(s) * 64.0f;
    }

    // One source pixel to levels; colour is weighted by alpha.
    void DecodePixel(const TSample* s, float* out) const {
        if (Format.Alpha) {
            const float a = AlphaLevel(s[3]);
            const float m = a * (1.0f / MaxLevel);
            out[0] = Decode(s[0]) * m;
            out[1] = Decode(s[1]) * m;
            out[2] = Decode(s[2]) * m;
            out[3] = a;
        } else {
            for (int c = 0; c < C; ++c)
                out[c] = Decode(s[c]);
        }
    }

    // `count` pixels of a source row to levels, packed.
    void DecodePixels(const TSample* s, int32_t count, float* out) const {
        for (int32_t x = 0; x < count; ++x, s += C, out += C)
            DecodePixel(s, out);
    }

    uint16_t EncodeLevel(float v) const {
        v = ClampLevel(v);
        return Format.Linear ? J.EncodeTable[EncodeIndex(v)] : static_cast<uint16_t>(v + 0.5f);
    }

    // `count` pixels of levels to output samples.
    void EncodePixels(const float* in, int32_t count, uint16_t* out) const {
        if (Format.Alpha) {
            for (int32_t x = 0; x < count; ++x, in += C, out += C) {
                // Colour was weighted by alpha: divide it out again.
                const float a = in[3];
                const float scale = a > 0.5f ? float(MaxLevel) / a : 0.0f;
                out[0] = EncodeLevel(in[0] * scale);
                out[1] = EncodeLevel(in[1] * scale);
                out[2] = EncodeLevel(in[2] * scale);
                out[3] = static_cast<uint16_t>(ClampLevel(a) + 0.5f);
            }
            return;
        }
        const int32_t n = count * C;
        if (Format.Linear)
            EncodeLinear(in, n, J.EncodeTable, out);
        else
            RoundLevels(in, n, out);
    }

    // Decodes `rows` (at most Rows) source rows from sy, columns sx0 .. sx0 +
    // cols - 1, into the horizontal area, a pixel's rows side by side. A short
    // batch repeats its last row; those results are not used.
    void DecodeBatch(int32_t sy, int32_t rows, int32_t sx0, int32_t cols) {
        const TSample* src[Rows];
        for (int r = 0; r < Rows; ++r)
            src[r] = SrcRow(sy + (r < rows ? r : rows - 1)) + size_t(sx0) * C;
        float* out = HWork;
        int32_t x = 0;
        if (C == 3 && !Src16 && Format.Linear) {
            // One 32-bit load per pixel and row instead of three byte loads
            // (the fourth byte is the next pixel's, never past the last).
            const float* table = J.DecodeTable;
            for (; x + 1 < cols; ++x, out += P)
                for (int r = 0; r < Rows; ++r) {
                    uint32_t w;
                    __builtin_memcpy(&w, src[r] + size_t(x) * 3, 4);
                    out[r * 3] = table[w & 0xFF];
                    out[r * 3 + 1] = table[(w >> 8) & 0xFF];
                    out[r * 3 + 2] = table[(w >> 16) & 0xFF];
                }
        }
        for (; x < cols; ++x, out += P)
            for (int r = 0; r < Rows; ++r)
                DecodePixel(src[r] + size_t(x) * C, out + r * C);
    }

    // Horizontal filter of the decoded batch for the tile's `nx` output
    // columns; `sink(k, acc)` receives column k's Rows x C results.
    template <typename Sink>
    void FilterBatch(TWeightEntry* const* slots, int32_t nx, int32_t sx0, Sink sink) {
        // Column k's results are handed on after column k + 1 is computed: by
        // then their vector stores have reached the cache, and the sink's
        // narrower reads of them do not wait for store forwarding.
        alignas(32) float acc[2][P + 4]; // room for the last row's four-float copy
        for (int32_t k = 0; k < nx; ++k) {
            const TWeightEntry* e = slots[k];
            const float* src = HWork + size_t(e->Offset / J.HorzStep - sx0) * P;
            AccumulateHorz<P>(src, EntryWeights(e), e->Count, acc[k & 1]);
            if (k > 0) sink(k - 1, acc[(k - 1) & 1]);
        }
        if (nx > 0) sink(nx - 1, acc[(nx - 1) & 1]);
    }

    // The tile's source columns from its column-tile entry.
    void SourceColumns(int32_t tx, int32_t& sx0, int32_t& cols) const {
        const TTileEntry& ct = J.ColTiles[tx];
        sx0 = ct.GroupOffset / J.HorzStep;
        cols = Min(ct.GroupCount * Format.HorzGroup, J.SrcWidth - sx0);
    }

    // Vertical filter of the rows in the vertical area (source row sy0 first)
    // into output rows oy0 .. oy0 + ny - 1, columns ox0 .. ox0 + nx - 1.
    void VerticalPass(TWeightEntry* const* slots, int32_t step, int32_t sy0, int32_t rows,
                      int32_t nx, int32_t ny, int32_t ox0, int32_t oy0) {
        for (int32_t k = 0; k < ny; ++k) {
            const TWeightEntry* e = slots[k];
            const int32_t first = e->Offset / step - sy0;
            if (first < 0 || first + e->Count > rows) continue; // never for tables of our setters
            AccumulateVert(Line, VRows + size_t(first) * VRowFloats, VRowFloats, EntryWeights(e),
                           e->Count, nx * C);
            EncodePixels(Line, nx, DstRow(oy0 + k) + size_t(ox0) * C);
        }
    }

    void BothAxes(int32_t tx, int32_t ty, int32_t nx, int32_t ny, int32_t ox0, int32_t oy0) {
        int32_t sx0, cols;
        SourceColumns(tx, sx0, cols);
        const TTileEntry& rt = J.RowTiles[ty];
        const int32_t sy0 = rt.FirstGroup * Format.VertGroup;
        const int32_t rows =
            Min(Min(rt.GroupCount * Format.VertGroup, J.SrcHeight - sy0), VCapacity);
        TWeightEntry* const* slots = J.ColTiles[tx].FirstSlot;
        for (int32_t r = 0; r < rows; r += Rows) {
            const int32_t batch = Min(Rows, rows - r);
            DecodeBatch(sy0 + r, batch, sx0, cols);
            float* out = VRows + size_t(r) * VRowFloats;
            FilterBatch(slots, nx, sx0, [&](int32_t k, const float* acc) {
                // Three-channel pixels are copied as four floats: the extra one
                // is the next column's, written after, or the row's padding.
                constexpr int CopyBytes = C == 3 ? 16 : C * 4;
                for (int32_t b = 0; b < batch; ++b)
                    __builtin_memcpy(out + size_t(b) * VRowFloats + k * C, acc + b * C, CopyBytes);
            });
        }
        VerticalPass(rt.FirstSlot, VRowFloats * 4, sy0, rows, nx, ny, ox0, oy0);
    }

    void WidthOnly(int32_t tx, int32_t nx, int32_t ny, int32_t ox0, int32_t oy0) {
        int32_t sx0, cols;
        SourceColumns(tx, sx0, cols);
        TWeightEntry* const* slots = J.ColTiles[tx].FirstSlot;
        for (int32_t r = 0; r < ny; r += Rows) {
            const int32_t batch = Min(Rows, ny - r);
            DecodeBatch(oy0 + r, batch, sx0, cols);
            FilterBatch(slots, nx, sx0, [&](int32_t k, const float* acc) {
                for (int32_t b = 0; b < batch; ++b)
                    EncodePixels(acc + b * C, 1, DstRow(oy0 + r + b) + size_t(ox0 + k) * C);
            });
        }
    }

    void HeightOnly(int32_t ty, int32_t nx, int32_t ny, int32_t ox0, int32_t oy0) {
        const TTileEntry& rt = J.RowTiles[ty];
        const int32_t sy0 = rt.FirstGroup * Format.VertGroup;
        const TWeightEntry* last = rt.FirstSlot[ny - 1];
        const int32_t rows = Min(last->Offset / J.SrcStride2 + last->Count - sy0, VCapacity);
        for (int32_t r = 0; r < rows; ++r)
            DecodePixels(SrcRow(sy0 + r) + size_t(ox0) * C, nx, VRows + size_t(r) * VRowFloats);
        VerticalPass(rt.FirstSlot, J.SrcStride2, sy0, rows, nx, ny, ox0, oy0);
    }

    const TResizeJob& J;
    float* HWork;
    float* Line;
    float* VRows;
    int32_t VCapacity;
};

template <TResizeFormatId Id, bool Src16>
void ResizeKernel(int32_t worker, int32_t count, void* data) {
    TResizeJob& job = *static_cast<TResizeJob*>(data);
    TTileKernel<Id, Src16> kernel(job, worker);
    for (;;) {
        const int32_t t = __atomic_fetch_add(&job.TileCounter, 1, __ATOMIC_RELAXED);
        if (t >= job.TileCount) break;
        kernel.Tile(t % job.TilesAcross, t / job.TilesAcross);
    }
}

const TJobProc Kernels[rfCount][2] = {
    {ResizeKernel<rfGray, false>, ResizeKernel<rfGray, true>},
    {ResizeKernel<rfRGB, false>, ResizeKernel<rfRGB, true>},
    {ResizeKernel<rfRGBA, false>, ResizeKernel<rfRGBA, true>},
    {ResizeKernel<rfLinearGray, false>, ResizeKernel<rfLinearGray, true>},
    {ResizeKernel<rfLinearRGB, false>, ResizeKernel<rfLinearRGB, true>},
    {ResizeKernel<rfLinearRGBA, false>, ResizeKernel<rfLinearRGBA, true>},
};
