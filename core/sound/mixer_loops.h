// The mixer's vector loops that gain from SSE4.1 (32-bit multiplies, minimum and maximum in the
// vector unit) get a second build for processors that have it; the loader picks one at start.
// Elsewhere (and with Clang, which does not clone templates) the attribute is empty and the loops
// are built once.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KOR_MIXER_LOOP __attribute__((target_clones("default", "sse4.1")))
#endif
#ifndef KOR_MIXER_LOOP
#define KOR_MIXER_LOOP
#endif

// Where a loop has a hand-written vector form (the echo filter on SSE2), false runs the portable
// form beside it instead, as on machines without that unit; the tests run both.
extern bool MixerVectorLoops;
