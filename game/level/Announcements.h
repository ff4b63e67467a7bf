// The words of the bus's announcements: the eleven road sentences as one table, the route's
// departure and arrival sentences built from its stations, and how long a caption stays up.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace announcements {

inline constexpr int kRoadCount = 11;

// Road announcement n (0 left turn … 10 start of driving), as a city bus says it.
const std::array<std::string_view, kRoadCount>& RoadSentences();
// Sentence n of the table, or empty outside it.
std::string RoadSentence(int n);

// Said when boarding ends: where the bus goes and its next stop. An empty origin leaves the
// "from" out; an empty terminal gives a sentence without station names.
std::string DepartureSentence(const std::string& origin, const std::string& terminal);
// Said on the way into the terminal bay.
std::string ArrivalSentence(const std::string& terminal);

// Seconds a caption stays up when no clip says how long the words take: the pace of the
// game's voice, about 0.29 s a character, plus a moment to read the last words.
double CaptionSeconds(std::string_view words);

}  // namespace announcements
