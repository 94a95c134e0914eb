// SPDX-License-Identifier: MIT
#pragma once

namespace zelvora {

// The game's two help documents, by the bare names the window hands to the help viewer.
inline constexpr char GameHelpDocument[] = "Zelvora.hlp";
inline constexpr char PayScheduleDocument[] = "Payout.hlp";

}  // namespace zelvora
