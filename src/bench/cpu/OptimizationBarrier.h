#pragma once

// Barriers that keep the benchmark's discarded results from being optimised
// away. An empty asm statement costs nothing at run time, but the compiler
// must treat it as reading (KeepResult) or reading and rewriting (HideValue)
// the value, so the work that produced it has to be done in full.

// The value must really be computed: an asm that the compiler cannot see into reads it.
template <class T> inline void KeepResult(const T& value)
{
    asm volatile("" : : "r,m"(value));
}

// The compiler must assume the value changed here: it cannot reuse an earlier
// computation on it (the integrand's second sine) nor fold it into a constant.
template <class T> inline void HideValue(T& value)
{
    asm volatile("" : "+m,r"(value));
}
