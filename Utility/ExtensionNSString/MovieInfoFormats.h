#pragma once

// The texts shown for the service's video values, and back: play lengths, detail lines, episode numbers, jump
// codes, poster stamps, definitions, channel ids, imported-movie thumbnails and file sizes.
//
// Parameters taken as ns::Value are read with the blank test of the text extensions: nil, a number (not a text),
// white space or "(null)" count as blank. Texts are UTF-8.
//
// Threads: any thread. The definition names read the settings store; the thumbnail path makes its folder.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// --- Lengths and episodes ---

// "1小时0分钟5秒" style; hours, then minutes, then seconds, each only when present ("0分钟" fills the gap between
// hours and seconds). Negative counts as 0; 0 seconds give "".
std::string formateTimeLenInfoFromSeconds(int seconds);
// All digits: seconds shown as "mm:ss" below an hour, else "hh:mm:ss". "[h]h:mm:ss" or "mm:ss" as it is.
// Anything else, blank included, "--:--".
std::string formateTimeLength(const ns::Value& text);
// The inverse of formateTimeLength for "mm:ss" and "hh:mm:ss": whole seconds as decimal text; anything else (a
// one-digit hour included) reads as "--:--:--" and gives "0".
std::string getLengthFromFormateTime(const ns::Value& text);
std::string formateJuji(int episode);                // "12"
std::string formateJujiAndJuji(int first, int last); // "1-60"
std::string formatFileSize(std::int64_t bytes);      // "%.2fMB", or "%.2fGB" from 1024 MB on

// --- Detail lines ---

// A dictionary {"name": name + ": ", "value": value}, each key only when its part is not blank; absent when both
// are blank.
ns::Value formatMovieSpecWithNameAndValue(const ns::Value& name, const ns::Value& value);
// "name" followed by "value" of such a dictionary; a blank or missing part reads "".
std::string getMovieSpecFromFormatDict(const ns::Value& spec);

// --- Jump codes and poster stamps ---

int formateVideoAtValue(const ns::Value& at);  // 0..12 from a text; 0 for blank or out of range
int formate5VideoAtValue(const ns::Value& at); // 0..8 from a text; 0 for blank or out of range

// Stamp codes: 1 new, 2 hot, 3 exclusive, 4 final, 5 titbits, 6 prevue, 7 clear, 8 classic.
int formatVideoStampType(const ns::Value& keyword); // the service's keyword, case-sensitive; 0 for others
std::string formatVideoStampText(int code);         // the corner label ("NEW", "独播"...); "" for others
std::string formatVideoStampTextforPhone(int code); // the stamp image name ("index_new"...); "" for others

// --- Definitions (codes 1 to 3: 流畅, 高清, 超清) ---

std::string formatBitrateName(int code);                    // the server's play name when stored, else the fixed name
std::string formatBitrateNameForDownload(int code);         // the same with the download names
std::optional<std::string> formatLiveBitrateName(int code); // fixed names, "720P" for 4; nullopt for others
int formatBitrateValue(int code);                           // kbit/s: 350, 1000, 1300; 0 for others

// --- Channels: the app's local channel positions and the service's channel ids ---

std::string getNewCidByChannelID(int position);       // the channel id as text; "" for positions not in use
int getChannelIDByNewCid(const ns::Value& cid);       // by the id's integer value; -1 for ids without a position
std::string convertCidToString(const ns::Value& cid); // the channel's name; "其他" for unknown ids
int convertOldCidToNewCid(const std::string& oldCid); // the service's older numbering; -1 when unknown

// --- Imported movies ---

// The thumbnail of a movie put into Documents: "<name>_<extension>.png" in the thumbnail cache folder (a.mp4 →
// a_mp4.png). "" when the path does not end in a plain file name or the folder cannot be made.
std::string getThumbnailPathOfItunesMovie(const std::string& path);
