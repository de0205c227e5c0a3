// The toolbar boxes whose entries stand for numbers: entry k of such a box stands for
// firstValue + step × k. One table, read both ways.
#pragma once

// The value entry `entry` of box `id` stands for; 0 for a box without numbers.
int ComboValue(int id, int entry);
// The entry of box `id` that stands for `value`, or -1 when none does.
int ComboEntry(int id, int value);
// How many entries box `id` has; 0 for a box without numbers.
int ComboEntryCount(int id);
