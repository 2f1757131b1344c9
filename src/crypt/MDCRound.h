#pragma once
// The scalar round function and block conversions of the cipher. Internal to the crypt library.

#include "crypt/MDCLanes.h"
#include "crypt/Md5.h"
#include "crypt/Md5Steps.h"

namespace editusr::mdc {

// Step words for F(h, K): h supplies message words 0 to 3, the key half (already in the schedule) 4 to 15.
struct HalfWords {
    const uint32_t* schedule;
    const uint32_t* h;
    template <int I>
    uint32_t Get() const {
        if constexpr (md5::StepWord(I) < 4)
            return schedule[I] + h[md5::StepWord(I)];
        else
            return schedule[I];
    }
};

// F(h, K): the MD5 compression of h followed by K, from the initial chaining values.
inline void Round(const MDCSchedule& k, const uint32_t h[4], uint32_t out[4]) {
    uint32_t v[4] = {CMd5::InitialState[0], CMd5::InitialState[1], CMd5::InitialState[2], CMd5::InitialState[3]};
    md5::Steps(v, HalfWords{k.step, h});
    for (int i = 0; i < 4; ++i) out[i] = v[i] + CMd5::InitialState[i];
}

inline void Load(const uint8_t* p, uint32_t w[4]) {
    for (int i = 0; i < 4; ++i) w[i] = md5::LoadLittle32(p + 4 * i);
}

inline void Store(uint8_t* p, const uint32_t w[4]) {
    for (int i = 0; i < 4; ++i) md5::StoreLittle32(p + 4 * i, w[i]);
}

inline void XorRound(const MDCSchedule& k, const uint32_t h[4], uint32_t into[4]) {
    uint32_t f[4];
    Round(k, h, f);
    for (int i = 0; i < 4; ++i) into[i] ^= f[i];
}

// Plain L, R -> X = L ^ F(R, K1); Y = R ^ F(X, K2); Z = X ^ F(Y, K1) -> file Y, Z.
inline void EncodeOne(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out) {
    uint32_t l[4], r[4];
    Load(in, l);
    Load(in + 16, r);
    XorRound(k1, r, l);  // l is X
    XorRound(k2, l, r);  // r is Y
    XorRound(k1, r, l);  // l is Z
    Store(out, r);
    Store(out + 16, l);
}

// File Y, Z -> X = Z ^ F(Y, K1); R = Y ^ F(X, K2); L = X ^ F(R, K1) -> plain L, R.
inline void DecodeOne(const MDCSchedule& k1, const MDCSchedule& k2, const uint8_t* in, uint8_t* out) {
    uint32_t y[4], z[4];
    Load(in, y);
    Load(in + 16, z);
    XorRound(k1, y, z);  // z is X
    XorRound(k2, z, y);  // y is R
    XorRound(k1, y, z);  // z is L
    Store(out, z);
    Store(out + 16, y);
}

}  // namespace editusr::mdc
