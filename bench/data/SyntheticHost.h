#pragma once
// Synthetic host data for benchmarks: an organisation of N persons in the
// stand-in host's schema, with a realistic mix for the reporting quarter
// (2025, quarter 2): 1 to 4 assignments per card, hires, dismissals, transfers
// inside the quarter and on its first day, part-time second cards,
// qualifications, divisions three levels deep and post codes of 7 to 16
// characters. Every person is made from its own number, so persons 0..N-1 are
// the same whatever N they are made with.

#include "platform/hostserver/HostServer.h"

#include <QString>

namespace benchdata {

// The reporting quarter of the data.
constexpr int kYear = 2025;
constexpr int kQuarter = 2;

// The directories, divisions and posts every organisation shares.
void AddDirectories(platform::THostServer& server);
// Persons first..last-1 with their cards, assignments, contracts and
// qualifications. Returns the number of cards added.
int AddPersons(platform::THostServer& server, int first, int last);

// The card ids of persons 0..N-1 (every card, second cards included).
QVariantList CardIds(int persons);

}  // namespace benchdata
