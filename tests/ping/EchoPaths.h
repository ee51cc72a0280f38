#pragma once
#include "platform/IcmpEcho.h"

#include <QString>

// The ways out an echo test can force, by the names NORVANE_ICMP_PATH takes.
platform::EchoPath echoPath(const QString& name);
// Why the path cannot be used by this process here; empty when it can. An empty name asks
// about the automatic choice, which may take any of them.
QString echoPathUnavailable(const QString& name);
// One data row per forced way out ("ping", "raw", "helper") in a column "path".
void addEchoPathRows();
// Forces the path for mPing (through NORVANE_ICMP_PATH); an empty name lets it choose.
void forceEchoPath(const QString& name);
// The held address of "a.b.c.d".
std::uint32_t heldAddress(unsigned a, unsigned b, unsigned c, unsigned d);
