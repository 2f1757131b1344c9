#pragma once
// The cipher written once over a vector type: each lane of a vector holds one word of one block, so
// a vector of n lanes converts n blocks at once, and G groups of blocks are interleaved so that their
// independent steps fill the processor's pipelines. Ops supplies the vector operations and the
// transposition between blocks and lanes.
//
// Internal to the crypt library: included by one source file per instruction set, after that file
// has defined EDITUSR_LANES_TARGET (the target attribute of its functions). Everything here has
// internal linkage, so each inclusion is its own copy.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "crypt/MDCLanes.h"
#include "crypt/Md5.h"
#include "crypt/Md5Steps.h"

#ifndef EDITUSR_LANES_TARGET
#error "define EDITUSR_LANES_TARGET before including MDCLanesKernel.h"
#endif

namespace editusr::mdc {
namespace {

#define EDITUSR_LANES_INLINE EDITUSR_LANES_TARGET __attribute__((always_inline)) inline

template <class Ops, int I>
EDITUSR_LANES_INLINE void VectorStep(typename Ops::V v[4], typename Ops::V k) {
    using V = typename Ops::V;
    V& a = v[(64 - I) & 3];
    V b = v[(65 - I) & 3], c = v[(66 - I) & 3], d = v[(67 - I) & 3];
    V sum = Ops::Add(a, k);
    if constexpr (I < 16)
        sum = Ops::Add(sum, Ops::F(b, c, d));
    else if constexpr (I < 32)
        sum = Ops::Add(sum, Ops::G(b, c, d));
    else if constexpr (I < 48)
        sum = Ops::Add(sum, Ops::H(b, c, d));
    else
        sum = Ops::Add(sum, Ops::I(b, c, d));
    a = Ops::Add(b, Ops::template Rotl<md5::StepShift(I)>(sum));
}

template <class Ops, int G, int I>
EDITUSR_LANES_INLINE void VectorStepGroups(typename Ops::V v[G][4], const typename Ops::V h[G][4],
                                           const uint32_t* schedule) {
    using V = typename Ops::V;
    V constant = Ops::Set1(schedule[I]);
    for (int g = 0; g < G; ++g) {
        if constexpr (md5::StepWord(I) < 4)
            VectorStep<Ops, I>(v[g], Ops::Add(constant, h[g][md5::StepWord(I)]));
        else
            VectorStep<Ops, I>(v[g], constant);
    }
}

template <class Ops, int G, size_t... I>
EDITUSR_LANES_INLINE void VectorSteps(typename Ops::V v[G][4], const typename Ops::V h[G][4], const uint32_t* schedule,
                                      std::index_sequence<I...>) {
    (VectorStepGroups<Ops, G, int(I)>(v, h, schedule), ...);
}

// into ^= F(h, K) in every lane.
template <class Ops, int G>
EDITUSR_LANES_INLINE void VectorXorRound(const MDCSchedule& k, const typename Ops::V h[G][4],
                                         typename Ops::V into[G][4]) {
    using V = typename Ops::V;
    V v[G][4];
    for (int g = 0; g < G; ++g)
        for (int i = 0; i < 4; ++i) v[g][i] = Ops::Set1(CMd5::InitialState[i]);
    VectorSteps<Ops, G>(v, h, k.step, std::make_index_sequence<64>());
    for (int g = 0; g < G; ++g)
        for (int i = 0; i < 4; ++i)
            into[g][i] = Ops::Xor(into[g][i], Ops::Add(v[g][i], Ops::Set1(CMd5::InitialState[i])));
}

// G * Ops::Lanes blocks from in to out.
template <class Ops, int G, bool Encode>
EDITUSR_LANES_INLINE void VectorConvert(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out) {
    using V = typename Ops::V;
    V first[G][4], second[G][4];  // the two halves of each block, word by word
    for (int g = 0; g < G; ++g) Ops::Load(in + g * Ops::Lanes * 32, first[g], second[g]);
    if constexpr (Encode) {
        VectorXorRound<Ops, G>(k1, second, first);  // first is X
        VectorXorRound<Ops, G>(k2, first, second);  // second is Y
        VectorXorRound<Ops, G>(k1, second, first);  // first is Z
        for (int g = 0; g < G; ++g) Ops::Store(out + g * Ops::Lanes * 32, second[g], first[g]);
    } else {
        VectorXorRound<Ops, G>(k1, first, second);  // second is X
        VectorXorRound<Ops, G>(k2, second, first);  // first is R
        VectorXorRound<Ops, G>(k1, first, second);  // second is L
        for (int g = 0; g < G; ++g) Ops::Store(out + g * Ops::Lanes * 32, second[g], first[g]);
    }
}

// count is a multiple of Ops::Lanes.
template <class Ops, int G, bool Encode>
EDITUSR_LANES_TARGET void VectorConvertAll(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in,
                                           uint8_t* out, size_t count) {
    constexpr size_t step = G * Ops::Lanes;
    size_t done = 0;
    for (; done + step <= count; done += step) VectorConvert<Ops, G, Encode>(k1, k2, in + done * 32, out + done * 32);
    for (; done < count; done += Ops::Lanes) VectorConvert<Ops, 1, Encode>(k1, k2, in + done * 32, out + done * 32);
}

#undef EDITUSR_LANES_INLINE

}  // namespace
}  // namespace editusr::mdc
