// System metrics, readable from any thread. The Qt shell sets them from the running style
// at start-up, the headless renderer from its command line; tests set what they need.
#pragma once

constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;

int GetSystemMetrics(int index);
void SetSystemMetric(int index, int value);
