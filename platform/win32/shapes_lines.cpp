// Fans of lines painted a row at a time, each pixel given the line drawn over it last.
//
// Every line of a fan runs from one edge (a row, or a column) to the opposite one, and the
// positions of its ends add up to the fan's sum C, so all of them cross in one point. Call k
// the position of a line's start on its edge and P the distance of a row (or column) from
// that edge. The points LineTo draws (ForEachLinePoint) are, with D the distance between the
// edges, one position per P for the lines that cross fewer positions than D ("single" lines)
// and a run of positions per P for the others. Worked out from the walk's closed form, the
// start and end of the piece of line k at P are floor((A·k + B) / 2D) for numbers A, B that
// depend on P only: within a group of lines of one kind and one direction the pieces move
// monotonically with k. So is the list position of the lines within a group (groups are cut
// where it turns), and the line a pixel shows is the latest one covering it.
//
// A fan between two rows is painted row by row: the columns of a row are walked, and the last
// k whose piece starts at or before a column is a quotient whose numerator grows by 2D per
// column, carried on with a remainder instead of divided again. A fan between two columns is
// walked the same way down each column, every column carrying its quotient on from one band of
// rows to the next. Positions where the pieces are not monotone (the middle of the fan) or are
// cut at the line's ends (its first and last row or column) are worked out line by line.
// Groups overlap where they meet, so each pixel of the band being painted keeps the list
// position of its line (its order word) and takes a later line only; the band lives in a buffer
// that stays in the cache and is copied to the surface when done. Where the processor has AVX2,
// eight neighbouring columns are walked at once in the lanes of a vector.
#include "platform/win32/shapes_lines.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <utility>

#if defined(__x86_64__)
#define ZYN_FAN_LANES 1
#include <immintrin.h>
#endif

namespace GdiDetail {

namespace {

// A line's list position + 1 in the high half and its pixel in the low half: the larger of
// two words is the line drawn later. Zero is no line.
using TPacked = uint64_t;

// floor(a / b) for b > 0 and |a| below 2^53. A division of doubles takes a fraction of the
// time of a 64-bit integer division (a walk is set up for every row); its rounding and the
// truncation can miss the floor by one, which the products mend.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = static_cast<int64_t>(double(a) / double(b));  // truncated: one more to mend
    while (q * b > a) --q;
    while ((q + 1) * b <= a) ++q;
    return q;
}

// The pieces of a group's lines at one position: line k covers [floor((As·k + Bs) / 2D),
// floor((Ae·k + Be) / 2D)).
struct TCoef {
    int64_t As, Bs, Ae, Be;
};

// floor((M·(t + 1) − B − 1) / A) for t = t0, t0 + 1, …: with A the size of a piece bound's
// slope, the last k whose bound lies at or before t (negated for a falling bound). Set up with
// one division, then advanced by a quotient and a remainder.
struct TStep {
    int64_t q = 0, r = 0, dq = 0, dr = 0, a = 1;
    // At t, advancing Stride positions a step.
    void Init(int64_t M, int64_t B, int64_t A, int64_t t, int64_t Stride = 1) {
        const int64_t N = M * (t + 1) - B - 1;
        q = FloorDiv(N, A);
        r = N - q * A;
        a = A;
        dq = FloorDiv(Stride * M, A);
        dr = Stride * M - dq * A;
    }
    void Next() {  // without a branch: the carry follows no pattern a predictor learns
        r += dr;
        const bool Carry = r >= a;
        r -= Carry ? a : 0;
        q += dq + Carry;
    }
};

}  // namespace

bool& FanLanesAllowed() {
#if defined(ZYN_FAN_LANES)
    static bool Allowed = __builtin_cpu_supports("avx2");
#else
    static bool Allowed = false;
#endif
    return Allowed;
}

// Lines of one fan of one kind (single or run), one direction (Plus: towards larger
// positions) and list positions monotone in k (Up: rising), for k in [K0, K1].
struct TFanGroup {
    bool Vertical = true;  // between two rows: pieces are columns of a row
    bool Single = true, Plus = true, Up = true;
    int64_t D = 1, C = 0, Start = 0;  // distance of the edges, sum of the ends, first edge
    int Dir = 1;                      // +1 when the lines go towards larger rows (columns)
    int64_t K0 = 0, K1 = 0;           // the first and last line present
    std::vector<TPacked> Packed;      // per k − K0; 0 when no line starts there
    std::vector<int64_t> Prev, Next;  // the last line at or before, the first at or after k
    bool Dense = false;               // every k in [K0, K1] has a line
    // Line k is line IdBase + k − K0 of the fans' table: List (its list position + 1, 0 for no
    // line) and Colour (its pixel).
    uint32_t IdBase = 0;
    const uint32_t* List = nullptr;
    const uint32_t* Colour = nullptr;

    uint32_t Id(int64_t k) const { return IdBase + uint32_t(k - K0); }

    int64_t Position(int64_t Coordinate) const { return Dir * (Coordinate - Start); }
    int64_t Last() const { return Single ? D - 1 : D; }

    TCoef Coef(int64_t P) const {
        if (Single) {
            const int64_t A = 2 * D - 4 * P, B = 2 * C * P + D - (Plus ? 0 : 1);
            return {A, B, A, B + 2 * D};
        }
        if (Plus)
            return {2 * D - 4 * P + 2, C * (2 * P - 1) + 2 * D - 1, 2 * D - 4 * P - 2,
                    C * (2 * P + 1) + 2 * D - 1};
        return {2 * D - 4 * P - 2, C * (2 * P + 1) + 2 * D, 2 * D - 4 * P + 2,
                C * (2 * P - 1) + 2 * D};
    }
    // Pieces that move the same way with k, and no line end cutting them.
    bool Regular(const TCoef& c, int64_t P) const {
        if (!Single && (P == 0 || P == D)) return false;
        return (c.As > 0 && c.Ae > 0) || (c.As < 0 && c.Ae < 0);
    }
    std::pair<int64_t, int64_t> Piece(const TCoef& c, int64_t k) const {
        int64_t s = FloorDiv(c.As * k + c.Bs, 2 * D), e = FloorDiv(c.Ae * k + c.Be, 2 * D);
        if (!Single) {  // a run line's first and last pieces end where the line does
            s = std::max(s, Plus ? k : C - k + 1);
            e = std::min(e, Plus ? C - k : k + 1);
        }
        return {s, e};
    }
    // The latest line among k in [lo, hi]; 0 when none is present there. Without branches:
    // whether a column shows a line of the group changes from column to column.
    uint32_t Winner(int64_t lo, int64_t hi) const {
        lo = std::max(lo, K0);
        hi = std::min(hi, K1);
        const int64_t k =
            Up ? Prev[size_t(std::max(hi, K0) - K0)] : Next[size_t(std::min(lo, K1) - K0)];
        return k >= lo && k <= hi ? Id(k) : 0;
    }
    // The k of the lines covering t, from the two steps at t.
    static std::pair<int64_t, int64_t> Covering(bool Neg, const TStep& S, const TStep& E) {
        return Neg ? std::pair<int64_t, int64_t>{-S.q, -E.q - 1}
                   : std::pair<int64_t, int64_t>{E.q + 1, S.q};
    }
    // The span [From, To) of the group's pieces at a regular position.
    std::pair<int64_t, int64_t> Extent(const TCoef& c) const {
        const auto [s0, e0] = Piece(c, K0);
        const auto [s1, e1] = Piece(c, K1);
        return {std::min(s0, s1), std::max(e0, e1)};
    }
    // Every line's piece at P within [Lo, Hi) passed to Out(t, line id).
    template <class F>
    void Brute(const TCoef& c, int64_t Lo, int64_t Hi, F&& Out) const {
        for (int64_t k = K0; k <= K1; ++k) {
            if (!Packed[size_t(k - K0)]) continue;
            const auto [s, e] = Piece(c, k);
            for (int64_t t = std::max(s, Lo); t < std::min(e, Hi); ++t) Out(t, Id(k));
        }
    }
    // Single lines with every k present cover every position of their extent (their pieces
    // are one apart at most), so the latest line at t is an end of the covering range: from
    // the start step h at t + Lag (Lag below), the word of that line.
    template <bool Neg, bool Rising>
    static constexpr int Lag = Neg == Rising ? -1 : 0;
    template <bool Neg, bool Rising>
    int64_t DenseIndex(int64_t h) const {
        const int64_t k = Rising ? (Neg ? -h - 1 : h) : (Neg ? -h : h + 1);
        return std::min(std::max(k - K0, int64_t(0)), K1 - K0);
    }
};

namespace {

// Calls F with the template flags of a group's walk: the direction of its pieces at this
// position and of its list positions.
template <class F>
void WithFlags(bool Neg, bool Rising, F&& Walk) {
    if (Neg)
        Rising ? Walk(std::true_type{}, std::true_type{})
               : Walk(std::true_type{}, std::false_type{});
    else
        Rising ? Walk(std::false_type{}, std::true_type{})
               : Walk(std::false_type{}, std::false_type{});
}

// Where a walk writes: its position j is Pixels[j · PixelStep], and Order[j · OrderStep]
// holds the id of the line painted there so far (0: none), whose list position decides
// whether a line is later. A row is walked with steps of 1, a column with the stride of the
// band's rows.
struct TWalkOut {
    uint32_t* Pixels;
    ptrdiff_t PixelStep;
    uint32_t* Order;
    ptrdiff_t OrderStep;
    const uint32_t* List;  // the fans' table
    const uint32_t* Colour;
    void Put(int64_t j, uint32_t Id) const {
        uint32_t& o = Order[j * OrderStep];
        if (List[Id] > List[o]) {  // rarely false: groups seldom overlap
            o = Id;
            Pixels[j * PixelStep] = Colour[Id];
        }
    }
};

// A walk along a group's pieces, carried on from one stretch to the next. Dense single lines:
// the start steps of the next two positions, each advancing two positions (the carry of a
// step waits for the previous one; two chains keep the processor busy). Other lines: the
// start and end steps of the next position.
struct TWalk {
    TStep S0, S1;
};

TWalk StartWalk(const TFanGroup& G, const TCoef& c, int64_t t) {
    const int64_t M = 2 * G.D, As = std::abs(c.As);
    TWalk W;
    if (G.Single && G.Dense) {
        const int Lag = (c.As < 0) == G.Up ? -1 : 0;  // see DenseIndex
        W.S0.Init(M, c.Bs, As, t + Lag, 2);
        W.S1.Init(M, c.Bs, As, t + Lag + 1, 2);
    } else {
        W.S0.Init(M, c.Bs, As, t);
        W.S1.Init(M, c.Be, std::abs(c.Ae), t);
    }
    return W;
}

template <bool Neg, bool Rising>
void WalkDense(const TFanGroup& G, TWalk& W, int64_t n, const TWalkOut& O) {
    const uint32_t Base = G.IdBase;
    const TWalkOut Out = O;  // in locals: the stores cannot change it
    TStep S0 = W.S0, S1 = W.S1;
    int64_t j = 0;
    for (; j + 1 < n; j += 2) {
        Out.Put(j, Base + uint32_t(G.DenseIndex<Neg, Rising>(S0.q)));
        Out.Put(j + 1, Base + uint32_t(G.DenseIndex<Neg, Rising>(S1.q)));
        S0.Next();
        S1.Next();
    }
    if (j < n) {
        Out.Put(j, Base + uint32_t(G.DenseIndex<Neg, Rising>(S0.q)));
        S0.Next();
        std::swap(S0, S1);
    }
    W = {S0, S1};
}

// Run lines may leave a position uncovered: the chosen end of the covering range is checked
// against the other end.
template <bool Neg, bool Rising>
void WalkRuns(const TFanGroup& G, TWalk& W, int64_t n, const TWalkOut& O) {
    const TWalkOut Out = O;
    const int64_t K0 = G.K0, K1 = G.K1;
    TStep S = W.S0, E = W.S1;
    for (int64_t j = 0; j < n; ++j) {
        const int64_t lo = std::max(Neg ? -S.q : E.q + 1, K0);
        const int64_t hi = std::min(Neg ? -E.q - 1 : S.q, K1);
        const int64_t k = std::min(std::max(Rising ? hi : lo, K0), K1);
        Out.Put(j, lo <= hi ? G.Id(k) : 0);
        S.Next();
        E.Next();
    }
    W = {S, E};
}

// Lines missing among the group's k: the latest line present in the covering range.
void WalkSparse(const TFanGroup& G, bool Neg, TWalk& W, int64_t n, const TWalkOut& O) {
    for (int64_t j = 0; j < n; ++j) {
        const auto [lo, hi] = TFanGroup::Covering(Neg, W.S0, W.S1);
        O.Put(j, G.Winner(lo, hi));
        W.S0.Next();
        W.S1.Next();
    }
}

// n positions of a group's walk into O, leaving W at the position after them.
void Walk(const TFanGroup& G, bool Neg, TWalk& W, int64_t n, const TWalkOut& O) {
    if (!G.Dense) {
        WalkSparse(G, Neg, W, n, O);
        return;
    }
    WithFlags(Neg, G.Up, [&](auto N, auto Rising) {
        if (G.Single)
            WalkDense<N, Rising>(G, W, n, O);
        else
            WalkRuns<N, Rising>(G, W, n, O);
    });
}

// Eight walks side by side, one a lane of a vector: eight neighbouring columns of a row, each
// lane advancing eight columns a step, or eight neighbouring columns each walked down the
// rows. Lane i of step j writes Pixels[j · Step + i] (and its order word) when j lies in the
// lane's [First, Final]. S is the start step (at the lag DenseIndex uses for single lines);
// run lines also have the end step E.
struct alignas(32) TLanes {
    struct alignas(32) TVec {
        int32_t v[8];
    };
    TVec q, r, dq, dr, a, eq, er, edq, edr, ea, First, Final;

    // Lane i from its steps; false when the walk's numbers do not fit the lanes' 32 bits.
    bool Set(int i, const TStep& S, const TStep& E, int64_t AFirst, int64_t AFinal) {
        constexpr int64_t Limit = int64_t(1) << 30;
        for (const TStep* T : {&S, &E})
            if (std::abs(T->q) >= Limit || T->dq >= Limit || T->a >= Limit) return false;
        q.v[i] = int32_t(S.q), r.v[i] = int32_t(S.r), dq.v[i] = int32_t(S.dq);
        dr.v[i] = int32_t(S.dr), a.v[i] = int32_t(S.a);
        eq.v[i] = int32_t(E.q), er.v[i] = int32_t(E.r), edq.v[i] = int32_t(E.dq);
        edr.v[i] = int32_t(E.dr), ea.v[i] = int32_t(E.a);
        First.v[i] = int32_t(AFirst), Final.v[i] = int32_t(AFinal);
        return true;
    }
};

#if defined(ZYN_FAN_LANES)
// The vector code is compiled for AVX2 and run only where the processor has it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define ZYN_VEC(x) _mm256_load_si256(reinterpret_cast<const __m256i*>((x).v))

// A lane's step: the carry is -1 in the lanes whose remainder passed the slope.
inline void LaneStep(__m256i& q, __m256i& r, __m256i dq, __m256i dr, __m256i a, __m256i aLess) {
    r = _mm256_add_epi32(r, dr);
    const __m256i Carry = _mm256_cmpgt_epi32(r, aLess);
    r = _mm256_sub_epi32(r, _mm256_and_si256(a, Carry));
    q = _mm256_sub_epi32(_mm256_add_epi32(q, dq), Carry);
}

inline __m256i LaneNegate(__m256i x) {
    return _mm256_sub_epi32(_mm256_setzero_si256(), x);
}

// Steps j in [j0, j0 + n), Pixels and Order pointing at step j0.
template <bool Runs, bool Neg, bool Rising>
void WalkLanes(const TFanGroup& G, TLanes& Ln, int64_t j0, int64_t n, uint32_t* Pixels,
               uint32_t* Order, ptrdiff_t Step) {
    const __m256i One = _mm256_set1_epi32(1), Zero = _mm256_setzero_si256();
    const __m256i All = _mm256_cmpeq_epi32(Zero, Zero);
    const __m256i K0 = _mm256_set1_epi32(int32_t(G.K0)), K1 = _mm256_set1_epi32(int32_t(G.K1));
    const __m256i dq = ZYN_VEC(Ln.dq), dr = ZYN_VEC(Ln.dr), a = ZYN_VEC(Ln.a);
    const __m256i edq = ZYN_VEC(Ln.edq), edr = ZYN_VEC(Ln.edr), ea = ZYN_VEC(Ln.ea);
    const __m256i aLess = _mm256_sub_epi32(a, One), eaLess = _mm256_sub_epi32(ea, One);
    const __m256i First = ZYN_VEC(Ln.First), Final = ZYN_VEC(Ln.Final);
    __m256i q = ZYN_VEC(Ln.q), r = ZYN_VEC(Ln.r), eq = ZYN_VEC(Ln.eq), er = ZYN_VEC(Ln.er);
    const int* List = reinterpret_cast<const int*>(G.List);
    const int* Colours = reinterpret_cast<const int*>(G.Colour);
    const __m256i IdBase = _mm256_set1_epi32(int32_t(G.IdBase));
    for (int64_t j = 0; j < n; ++j) {
        const __m256i J = _mm256_set1_epi32(int32_t(j0 + j));
        __m256i Outside =
            _mm256_or_si256(_mm256_cmpgt_epi32(First, J), _mm256_cmpgt_epi32(J, Final));
        __m256i k;
        if constexpr (Runs) {
            // The covering range [lo, hi] within [K0, K1]; empty where no piece covers.
            const __m256i lo =
                _mm256_max_epi32(Neg ? LaneNegate(q) : _mm256_add_epi32(eq, One), K0);
            const __m256i hi =
                _mm256_min_epi32(Neg ? _mm256_sub_epi32(LaneNegate(eq), One) : q, K1);
            Outside = _mm256_or_si256(Outside, _mm256_cmpgt_epi32(lo, hi));
            k = Rising ? hi : lo;
        } else {
            k = Rising ? (Neg ? _mm256_sub_epi32(LaneNegate(q), One) : q)
                       : (Neg ? LaneNegate(q) : _mm256_add_epi32(q, One));
        }
        const __m256i Line = _mm256_add_epi32(
            _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(k, K0), K1), K0), IdBase);
        __m256i* const O = reinterpret_cast<__m256i*>(Order + j * Step);
        __m256i* const P = reinterpret_cast<__m256i*>(Pixels + j * Step);
        const __m256i Was = _mm256_loadu_si256(O);
        __m256i Take = _mm256_andnot_si256(Outside, All);
        // Where another line is already painted, the later of the two (rare: groups meet only
        // at their edges, so the list positions are looked up only then).
        if (!_mm256_testz_si256(Was, Take)) {
            const __m256i Now = _mm256_i32gather_epi32(List, Line, 4);
            const __m256i Then = _mm256_i32gather_epi32(List, Was, 4);
            Take = _mm256_and_si256(Take, _mm256_cmpgt_epi32(Now, Then));
        }
        if (_mm256_testc_si256(Take, All)) {  // the common case: every lane paints
            _mm256_storeu_si256(O, Line);
            _mm256_storeu_si256(P, _mm256_i32gather_epi32(Colours, Line, 4));
        } else if (!_mm256_testz_si256(Take, Take)) {
            const __m256i Colour = _mm256_i32gather_epi32(Colours, Line, 4);
            _mm256_storeu_si256(O, _mm256_blendv_epi8(Was, Line, Take));
            _mm256_storeu_si256(P, _mm256_blendv_epi8(_mm256_loadu_si256(P), Colour, Take));
        }
        LaneStep(q, r, dq, dr, a, aLess);
        if constexpr (Runs) LaneStep(eq, er, edq, edr, ea, eaLess);
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(Ln.q.v), q);
    _mm256_store_si256(reinterpret_cast<__m256i*>(Ln.r.v), r);
    _mm256_store_si256(reinterpret_cast<__m256i*>(Ln.eq.v), eq);
    _mm256_store_si256(reinterpret_cast<__m256i*>(Ln.er.v), er);
}

#undef ZYN_VEC
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif  // ZYN_FAN_LANES

void WalkLanes(const TFanGroup& G, bool Neg, TLanes& Ln, int64_t j0, int64_t n, uint32_t* Pixels,
               uint32_t* Order, ptrdiff_t Step) {
#if defined(ZYN_FAN_LANES)
    WithFlags(Neg, G.Up, [&](auto N, auto Rising) {
        if (G.Single)
            WalkLanes<false, N, Rising>(G, Ln, j0, n, Pixels, Order, Step);
        else
            WalkLanes<true, N, Rising>(G, Ln, j0, n, Pixels, Order, Step);
    });
#else
    (void)G, (void)Neg, (void)Ln, (void)j0, (void)n, (void)Pixels, (void)Order, (void)Step;
#endif
}

// The steps of a lane starting at t, advancing Stride positions a step.
std::pair<TStep, TStep> LaneSteps(const TFanGroup& G, const TCoef& c, int64_t t, int64_t Stride) {
    const int64_t M = 2 * G.D;
    TStep S, E;
    if (G.Single) {
        S.Init(M, c.Bs, std::abs(c.As), t + ((c.As < 0) == G.Up ? -1 : 0), Stride);
        E = S;
    } else {
        S.Init(M, c.Bs, std::abs(c.As), t, Stride);
        E.Init(M, c.Be, std::abs(c.Ae), t, Stride);
    }
    return {S, E};
}

// A dense group's columns [From, To) of a row in eight lanes; false when the numbers do not
// fit them (nothing is painted then). Lane i starts at From + i: its steps come from walking
// one column at a time from From, its stride from one division.
bool WalkRowLanes(const TFanGroup& G, const TCoef& c, int64_t From, int64_t To, uint32_t* Pixels,
                  uint32_t* Order) {
    const int64_t n = To - From, Steps = (n + 7) / 8;
    auto [S, E] = LaneSteps(G, c, From, 1);
    const int64_t M = 2 * G.D;
    TLanes Ln;
    const int64_t Sdq = FloorDiv(8 * M, S.a), Sdr = 8 * M - Sdq * S.a;
    const int64_t Edq = FloorDiv(8 * M, E.a), Edr = 8 * M - Edq * E.a;
    for (int i = 0; i < 8; ++i) {
        TStep S8 = S, E8 = E;
        S8.dq = Sdq, S8.dr = Sdr;
        E8.dq = Edq, E8.dr = Edr;
        // The walk's last quotient must fit too.
        TStep SEnd = S8, EEnd = E8;
        SEnd.q += Steps * (S8.dq + 1), EEnd.q += Steps * (E8.dq + 1);
        if (!Ln.Set(i, SEnd, EEnd, 0, 0) || !Ln.Set(i, S8, E8, 0, (n - 1 - i) / 8)) return false;
        S.Next();
        E.Next();
    }
    WalkLanes(G, c.As < 0, Ln, 0, Steps, Pixels + From, Order + From, 8);
    return true;
}

// A fan between two rows at row P: its columns in [L, R) walked into the row (Pixels and Order
// indexed by column).
void WalkRow(const TFanGroup& G, int64_t P, int64_t L, int64_t R, uint32_t* Pixels,
             uint32_t* Order) {
    const TCoef c = G.Coef(P);
    if (!G.Regular(c, P)) {
        const TWalkOut O{Pixels, 1, Order, 1, G.List, G.Colour};
        G.Brute(c, L, R, [&](int64_t t, uint32_t Id) { O.Put(t, Id); });
        return;
    }
    const auto [s, e] = G.Extent(c);
    const int64_t From = std::max(s, L), To = std::min(e, R);
    if (From >= To) return;
    if (G.Dense && FanLanesAllowed() && To - From >= 16 &&
        WalkRowLanes(G, c, From, To, Pixels, Order))
        return;
    TWalk W = StartWalk(G, c, From);
    Walk(G, c.As < 0, W, To - From, TWalkOut{Pixels + From, 1, Order + From, 1, G.List, G.Colour});
}

// A column of a fan between two columns, walked down its rows [First, Final] a band of rows
// at a time, its walk carried from band to band.
struct TColumn {
    int64_t x, First, Final;
    TCoef c;
    bool Started = false;
    bool InLanes = false;  // walked with seven neighbours in the lanes of a vector
    TWalk W;
};

// Eight neighbouring columns walked in the lanes of a vector, from the first row of any of them
// to the last row of any (a lane paints only within its column's rows).
struct TOctet {
    size_t Column;  // the first of the eight in the fan's list
    int64_t First, Final;
    bool Started = false;
    TLanes Ln;
};

// A column worked out line by line: the word of each row of the area.
struct TSpecialColumn {
    int64_t x;
    std::vector<uint32_t> Rows;  // line ids
};

// The columns of a fan between two columns within one area, those whose pieces fall and those
// whose pieces rise apart (each kind walked by its own loop).
struct TColumnsOfFan {
    const TFanGroup* G;
    std::vector<TColumn> Columns[2];  // [falling]
    std::vector<TOctet> Octets[2];
    std::vector<size_t> Loose[2];  // the columns walked one by one
    std::vector<TSpecialColumn> Special;

    TColumnsOfFan(const TFanGroup& AG, const RECT& A) : G(&AG) {
        const int64_t Top = A.top, Bottom = A.bottom;
        for (int64_t x = A.left; x < A.right; ++x) {
            const int64_t P = G->Position(x);
            if (P < 0 || P > G->Last()) continue;
            const TCoef c = G->Coef(P);
            if (!G->Regular(c, P)) {
                TSpecialColumn Col{x, std::vector<uint32_t>(size_t(Bottom - Top))};
                G->Brute(c, Top, Bottom, [&](int64_t t, uint32_t Id) {
                    uint32_t& b = Col.Rows[size_t(t - Top)];
                    if (G->List[Id] > G->List[b]) b = Id;
                });
                Special.push_back(std::move(Col));
                continue;
            }
            const auto [s, e] = G->Extent(c);
            const int64_t First = std::max(s, Top), Final = std::min(e, Bottom) - 1;
            if (First <= Final) Columns[c.As < 0].push_back({x, First, Final, c, false, false, {}});
        }
        for (int Neg = 0; Neg < 2; ++Neg) {
            std::vector<TColumn>& List = Columns[Neg];
            for (size_t i = 0; G->Dense && FanLanesAllowed() && i + 8 <= List.size();) {
                if (List[i + 7].x != List[i].x + 7) {
                    ++i;
                    continue;
                }
                TOctet Oct{i, List[i].First, List[i].Final, false, {}};
                for (size_t l = i; l < i + 8; ++l) {
                    List[l].InLanes = true;
                    Oct.First = std::min(Oct.First, List[l].First);
                    Oct.Final = std::max(Oct.Final, List[l].Final);
                }
                Octets[Neg].push_back(Oct);
                i += 8;
            }
            for (size_t i = 0; i < List.size(); ++i)
                if (!List[i].InLanes) Loose[Neg].push_back(i);
        }
    }

    // The lanes of an octet at its first row; false (its columns walked one by one then) when
    // its numbers do not fit them.
    bool StartOctet(TOctet& Oct, int Neg) {
        std::vector<TColumn>& List = Columns[Neg];
        for (int i = 0; i < 8; ++i) {
            const TColumn& Col = List[Oct.Column + size_t(i)];
            const auto [S, E] = LaneSteps(*G, Col.c, Oct.First, 1);
            TStep SEnd = S, EEnd = E;
            SEnd.q += (Oct.Final - Oct.First + 1) * (S.dq + 1);
            EEnd.q += (Oct.Final - Oct.First + 1) * (E.dq + 1);
            if (!Oct.Ln.Set(i, SEnd, EEnd, 0, 0) || !Oct.Ln.Set(i, S, E, Col.First, Col.Final)) {
                for (size_t l = Oct.Column; l < Oct.Column + 8; ++l) {
                    List[l].InLanes = false;
                    Loose[Neg].push_back(l);
                }
                return false;
            }
        }
        return true;
    }

    // The band of rows [y0, y1) of an area whose top is Top. Pixels and Order hold the band's
    // rows, Width words apart, indexed by column.
    void Band(int64_t Top, int64_t y0, int64_t y1, uint32_t* Pixels, uint32_t* Order,
              ptrdiff_t Width) {
        for (int Neg = 0; Neg < 2; ++Neg)
            WithFlags(Neg, G->Up,
                      [&](auto N, auto Rising) { Walk<N, Rising>(y0, y1, Pixels, Order, Width); });
        for (const TSpecialColumn& Col : Special)
            for (int64_t y = y0; y < y1; ++y) {
                const ptrdiff_t Row = (y - y0) * Width;
                TWalkOut{Pixels + Row, 1, Order + Row, 1, G->List, G->Colour}.Put(
                    Col.x, Col.Rows[size_t(y - Top)]);
            }
    }

private:
    template <bool Neg, bool Rising>
    void Walk(int64_t y0, int64_t y1, uint32_t* Pixels, uint32_t* Order, ptrdiff_t Width) {
        const TFanGroup& Fan = *G;
        for (TOctet& Oct : Octets[Neg]) {
            const int64_t From = std::max(Oct.First, y0), To = std::min(Oct.Final + 1, y1);
            if (From >= To || !Columns[Neg][Oct.Column].InLanes) continue;
            if (!Oct.Started) {
                Oct.Started = true;
                if (!StartOctet(Oct, Neg)) continue;
            }
            const ptrdiff_t At = (From - y0) * Width + Columns[Neg][Oct.Column].x;
            WalkLanes(Fan, Neg, Oct.Ln, From, To - From, Pixels + At, Order + At, Width);
        }
        for (size_t i : Loose[Neg]) {
            TColumn& Col = Columns[Neg][i];
            const int64_t From = std::max(Col.First, y0), To = std::min(Col.Final + 1, y1);
            if (From >= To) continue;
            if (!Col.Started) {
                Col.W = StartWalk(Fan, Col.c, From);
                Col.Started = true;
            }
            const ptrdiff_t At = (From - y0) * Width + Col.x;
            const TWalkOut O{Pixels + At, Width, Order + At, Width, Fan.List, Fan.Colour};
            if (!Fan.Dense)
                WalkSparse(Fan, Neg, Col.W, To - From, O);
            else if (Fan.Single)
                WalkDense<Neg, Rising>(Fan, Col.W, To - From, O);
            else
                WalkRuns<Neg, Rising>(Fan, Col.W, To - From, O);
        }
    }
};

// Copies n pixels of a band's row to the surface, Base where no line painted (order word 0).
// Stores that bypass the cache: the picture is far larger than the cache and is not read again
// here, and the lines need not be fetched before being written.
void CopyOut(uint32_t* To, const uint32_t* From, const uint32_t* Order, uint32_t Base, int64_t n) {
    int64_t i = 0;
    auto One = [&](int64_t j) { To[j] = Order[j] ? From[j] : Base; };
#if defined(ZYN_FAN_LANES)
    for (; i < n && (reinterpret_cast<uintptr_t>(To + i) & 15) != 0; ++i) One(i);
    const __m128i Under = _mm_set1_epi32(int32_t(Base)), Zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i Open =
            _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Order + i)), Zero);
        const __m128i Painted = _mm_loadu_si128(reinterpret_cast<const __m128i*>(From + i));
        _mm_stream_si128(reinterpret_cast<__m128i*>(To + i),
                         _mm_or_si128(_mm_andnot_si128(Open, Painted), _mm_and_si128(Open, Under)));
    }
#endif
    for (; i < n; ++i) One(i);
}

// The area is painted in bands of rows gathered in a buffer that stays in the cache: the fans
// between rows row by row, then those between columns column by column, each pixel keeping
// the latest line (its order word) and the band copied to the surface at the end.
void PaintArea(const std::vector<TFanGroup>& Groups, TSurface& S, const RECT& A,
               const uint32_t* Base) {
    constexpr int64_t Band = 64;
    const int64_t L = A.left, R = A.right;
    // An odd number of cache lines a row: a column's words then fall into every set of the
    // cache instead of a few (1920 columns make 120 lines a row, which uses 8 sets of 64).
    // Eight lanes write up to seven words past the last column.
    const int64_t Width = ((R + 7 + 15) / 16 | 1) * 16;
    // The band's pixels and order words, [L, R) of each row used; kept from call to call; a new
    // buffer of this size would cost its pages' first faults every time.
    thread_local std::vector<uint32_t> Pixels, Order;
    const size_t Size = static_cast<size_t>(Band * Width);
    if (Pixels.size() < Size) {
        Pixels.resize(Size);
        Order.resize(Size);
    }
    std::vector<TColumnsOfFan> Columns;
    for (const TFanGroup& G : Groups)
        if (!G.Vertical) Columns.emplace_back(G, A);
    for (int64_t y0 = A.top; y0 < A.bottom; y0 += Band) {
        const int64_t y1 = std::min<int64_t>(y0 + Band, A.bottom);
        for (int64_t y = y0; y < y1; ++y) {
            uint32_t* const Pix = Pixels.data() + (y - y0) * Width;
            uint32_t* const Ord = Order.data() + (y - y0) * Width;
            // Up to the row's end: lanes past the last column read (and keep) these words, and
            // ids left there by an earlier, wider area would name lines of another table.
            std::fill(Ord + L, Ord + Width, 0);
            for (const TFanGroup& G : Groups) {
                if (!G.Vertical) continue;
                const int64_t P = G.Position(y);
                if (P >= 0 && P <= G.Last()) WalkRow(G, P, L, R, Pix, Ord);
            }
        }
        for (TColumnsOfFan& C : Columns) C.Band(A.top, y0, y1, Pixels.data(), Order.data(), Width);
        for (int64_t y = y0; y < y1; ++y) {
            const uint32_t* const Pix = Pixels.data() + (y - y0) * Width;
            const uint32_t* const Ord = Order.data() + (y - y0) * Width;
            uint32_t* const Row = S.Row(int(y));
            if (Base) {
                CopyOut(Row + L, Pix + L, Ord + L, *Base, R - L);
                continue;
            }
            for (int64_t x = L; x < R; ++x)
                if (Ord[x]) Row[x] = Pix[x];
        }
    }
#if defined(ZYN_FAN_LANES)
    _mm_sfence();  // the streamed stores are seen before anything that follows
#endif
}

// A fan: its edges and the sum of its lines' ends.
struct TFanKey {
    bool Vertical;
    int64_t Start, End, Sum;
    bool operator==(const TFanKey&) const = default;
};

// The groups of one fan, from its lines' words by k (Dense[k − K]).
void AddGroups(std::vector<TFanGroup>& Out, const TFanKey& Key, int64_t K,
               const std::vector<TPacked>& Dense) {
    TFanGroup Proto;
    Proto.Vertical = Key.Vertical;
    Proto.D = std::abs(Key.End - Key.Start);
    Proto.C = Key.Sum;
    Proto.Start = Key.Start;
    Proto.Dir = Key.End > Key.Start ? 1 : -1;
    // A line between two rows crossing as many columns as rows has a run in each row; between
    // two columns, one point in each column.
    auto Single = [&](int64_t k) {
        const int64_t Across = std::abs(Proto.C - 2 * k);
        return Key.Vertical ? Across < Proto.D : Across <= Proto.D;
    };
    const size_t First = Out.size();
    int Trend = 0;
    TPacked Previous = 0;
    for (int64_t k = K; k < K + int64_t(Dense.size()); ++k) {
        const TPacked v = Dense[size_t(k - K)];
        if (!v) continue;
        const bool S = Single(k), Plus = 2 * k < Proto.C;
        bool Fresh = Out.size() == First || Out.back().Single != S || Out.back().Plus != Plus ||
                     (Trend > 0 && v < Previous) || (Trend < 0 && v > Previous);
        if (Fresh) {
            Out.push_back(Proto);
            Out.back().Single = S;
            Out.back().Plus = Plus;
            Out.back().K0 = k;
            Trend = 0;
        } else if (Trend == 0) {
            Trend = v > Previous ? 1 : -1;
        }
        Out.back().K1 = k;
        Out.back().Up = Trend >= 0;
        Previous = v;
    }
    for (size_t g = First; g < Out.size(); ++g) {
        TFanGroup& G = Out[g];
        const size_t n = size_t(G.K1 - G.K0 + 1);
        G.Packed.assign(Dense.begin() + (G.K0 - K), Dense.begin() + (G.K1 - K) + 1);
        G.Prev.resize(n);
        G.Next.resize(n);
        G.Dense = std::all_of(G.Packed.begin(), G.Packed.end(), [](TPacked v) { return v != 0; });

        int64_t Seen = G.K0;
        for (size_t i = 0; i < n; ++i) {
            if (G.Packed[i]) Seen = G.K0 + int64_t(i);
            G.Prev[i] = Seen;
        }
        Seen = G.K1;
        for (size_t i = n; i-- > 0;) {
            if (G.Packed[i]) Seen = G.K0 + int64_t(i);
            G.Next[i] = Seen;
        }
    }
}

}  // namespace

TLineFans::TLineFans(std::vector<TFanGroup> Groups) : FGroups(std::move(Groups)) {
    // The table of lines, id 0 standing for no line.
    FList.assign(1, 0);
    FColour.assign(1, 0);
    for (TFanGroup& G : FGroups) {
        G.IdBase = uint32_t(FList.size());
        for (TPacked v : G.Packed) {
            FList.push_back(uint32_t(v >> 32));
            FColour.push_back(uint32_t(v));
        }
    }
    for (TFanGroup& G : FGroups) {
        G.List = FList.data();
        G.Colour = FColour.data();
    }
}
TLineFans::~TLineFans() = default;

std::unique_ptr<TLineFans> TLineFans::Find(const std::vector<TListedLine>& Lines) {
    // More fans than this, and the set-up per row and column costs more than painting the
    // lines in turn.
    constexpr size_t MostFans = 16;
    // Coordinates this far out keep the products of the pieces' arithmetic within 64 bits.
    constexpr int64_t Far = int64_t(1) << 24;
    struct TCount {
        TFanKey Key;
        size_t Lines;
        int64_t Lo, Hi;  // the range of k
    };
    std::vector<TCount> Fans;
    auto Find = [&](const TFanKey& Key) -> TCount* {
        for (TCount& F : Fans)
            if (F.Key == Key) return &F;
        return nullptr;
    };
    auto KOf = [](const TListedLine& Ln, const TFanKey& Key) -> int64_t {
        return Key.Vertical ? Ln.x0 : Ln.y0;
    };
    auto KeysOf = [](const TListedLine& Ln) {
        return std::pair<TFanKey, TFanKey>{{true, Ln.y0, Ln.y1, int64_t(Ln.x0) + Ln.x1},
                                           {false, Ln.x0, Ln.x1, int64_t(Ln.y0) + Ln.y1}};
    };
    // A line starts the two fans it could belong to only when it fits no fan seen so far:
    // fans in a list each cost a couple of entries, scattered lines soon too many.
    for (const TListedLine& Ln : Lines) {
        for (LONG v : {Ln.x0, Ln.y0, Ln.x1, Ln.y1})
            if (std::abs(int64_t(v)) > Far) return nullptr;
        if (Ln.x0 == Ln.x1 && Ln.y0 == Ln.y1) continue;  // draws nothing
        const auto [V, H] = KeysOf(Ln);
        TCount* Found[2] = {V.Start != V.End ? Find(V) : nullptr,
                            H.Start != H.End ? Find(H) : nullptr};
        if (!Found[0] && !Found[1]) {
            if (Fans.size() + 2 > 4 * MostFans) return nullptr;
            for (const TFanKey& Key : {V, H})
                if (Key.Start != Key.End) Fans.push_back({Key, 0, KOf(Ln, Key), KOf(Ln, Key)});
            Found[0] = V.Start != V.End ? Find(V) : nullptr;
            Found[1] = H.Start != H.End ? Find(H) : nullptr;
        }
        for (TCount* F : Found) {
            if (!F) continue;
            const int64_t k = KOf(Ln, F->Key);
            ++F->Lines;
            F->Lo = std::min(F->Lo, k);
            F->Hi = std::max(F->Hi, k);
        }
    }
    // Each line joins the larger of its two fans; a fan keeps the latest line of each k.
    std::vector<std::vector<TPacked>> Dense(Fans.size());
    for (size_t i = 0; i < Lines.size(); ++i) {
        const TListedLine& Ln = Lines[i];
        if (Ln.x0 == Ln.x1 && Ln.y0 == Ln.y1) continue;  // draws nothing
        const auto [V, H] = KeysOf(Ln);
        TCount* FV = V.Start != V.End ? Find(V) : nullptr;
        TCount* FH = H.Start != H.End ? Find(H) : nullptr;
        // A fan first seen after this line was counted does not know its k: the other one does.
        auto Knows = [&](const TCount* F) {
            return F && KOf(Ln, F->Key) >= F->Lo && KOf(Ln, F->Key) <= F->Hi;
        };
        if (!Knows(FV)) FV = nullptr;
        if (!Knows(FH)) FH = nullptr;
        TCount* F = FV && (!FH || FV->Lines >= FH->Lines) ? FV : FH;
        if (!F) return nullptr;
        std::vector<TPacked>& D = Dense[size_t(F - Fans.data())];
        if (D.empty()) {
            // A fan of few lines spread far apart gains nothing from the walk.
            const int64_t Range = F->Hi - F->Lo + 1;
            if (Range > 4 * int64_t(F->Lines) + 1024) return nullptr;
            D.resize(size_t(Range));
        }
        D[size_t(KOf(Ln, F->Key) - F->Lo)] = (TPacked(i + 1) << 32) | Ln.Pixel;
    }
    std::vector<TFanGroup> Groups;
    size_t Used = 0;
    for (size_t f = 0; f < Fans.size(); ++f) {
        if (Dense[f].empty()) continue;
        if (++Used > MostFans) return nullptr;
        AddGroups(Groups, Fans[f].Key, Fans[f].Lo, Dense[f]);
    }
    return std::make_unique<TLineFans>(std::move(Groups));
}

void TLineFans::Paint(TSurface& S, const RECT& Area, const std::vector<RECT>& Clips,
                      const uint32_t* Base) const {
    for (const RECT& Clip : Clips) {
        const RECT A = Intersection(Area, Clip);
        if (!Empty(A)) PaintArea(FGroups, S, A, Base);
    }
}

}  // namespace GdiDetail
