/*
 * Keeps a 96-byte key as two prepared schedules and converts blocks with them, singly through the
 * one-block code or in runs through the lane code. Both directions use the same schedules, since a
 * Feistel network is undone by running its rounds backwards, not by inverting the round function.
 */
#include "crypt/MDCCryptor.h"

#include "crypt/MDCRound.h"

namespace editusr {

namespace {

// Key half (12 words) -> the step constants of the round function.
void Prepare(const uint8_t* half, MDCSchedule& schedule) {
    // Words 0 to 3 are the place of the data half and stay zero, so their steps get the bare
    // constant; key bytes 0 to 3 become word 4 and bytes 44 to 47 word 15.
    uint32_t words[16] = {};
    for (int i = 4; i < 16; ++i) words[i] = md5::LoadLittle32(half + 4 * (i - 4));
    for (int i = 0; i < 64; ++i) schedule.step[i] = md5::StepConstant[i] + words[md5::StepWord(i)];
    volatile uint32_t* wipe = words;
    for (int i = 0; i < 16; ++i) wipe[i] = 0;
}

void Wipe(MDCSchedule& schedule) {
    volatile uint32_t* words = schedule.step;
    for (int i = 0; i < 64; ++i) words[i] = 0;
}

}  // namespace

COXMDCCryptor::COXMDCCryptor() : m_path(CMDCLanes::Best()) {
    const uint8_t zero[KeySize] = {};
    SetKey(zero);
}

COXMDCCryptor::~COXMDCCryptor() {
    Wipe(m_k1);
    Wipe(m_k2);
}

void COXMDCCryptor::SetKey(const uint8_t key[KeySize]) {
    Prepare(key, m_k1);
    Prepare(key + KeySize / 2, m_k2);
}

void COXMDCCryptor::EncodeBlock(const uint8_t plain[BlockSize], uint8_t file[BlockSize]) const {
    mdc::EncodeOne(m_k1, m_k2, plain, file);
}

void COXMDCCryptor::DecodeBlock(const uint8_t file[BlockSize], uint8_t plain[BlockSize]) const {
    mdc::DecodeOne(m_k1, m_k2, file, plain);
}

void COXMDCCryptor::EncodeBlocks(const uint8_t* plain, uint8_t* file, size_t count) const {
    CMDCLanes::Encode(m_path, m_k1, m_k2, plain, file, count);
}

void COXMDCCryptor::DecodeBlocks(const uint8_t* file, uint8_t* plain, size_t count) const {
    CMDCLanes::Decode(m_path, m_k1, m_k2, file, plain, count);
}

bool COXMDCCryptor::SetPath(CipherPath path) {
    // Checked here because the lane code runs the path it is given without asking again.
    if (!CMDCLanes::IsSupported(path)) return false;
    m_path = path;
    return true;
}

}  // namespace editusr
