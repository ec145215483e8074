// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/loudness.h"
#include "playback/tagreader.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <optional>

// How the player talks to its song worker (musicplayer-songworker) over a
// Unix stream socket, version 1. Every message, either way, is
//
//     u32 body length   little-endian; at most MaxRequestBody from the
//                       player, MaxReplyBody from the worker
//     u8  version       SongWorkerVersion
//     u8  kind          SongRequest
//     u16 zero
//     u32 serial        the request's; its reply carries the same
//     body
//
// A request for a song carries the song as an open descriptor
// (SCM_RIGHTS, on the header's first byte) and no body: the worker never
// opens a name. Hello carries neither; its reply's body is the version.
// Every reply's body starts with one SongOutcome byte; then, for Tags, the
// tags (encodeTags), for Measure when done, the gain and the peak (two
// little-endian IEEE doubles). Anything else, or a message that breaks
// these rules, ends the conversation: the side that reads it closes the
// socket.
constexpr quint8 SongWorkerVersion = 1;
constexpr quint32 MaxRequestBody = 0;
constexpr quint32 MaxReplyBody = 24 << 20; // a 16 MB picture and its tags, with room
constexpr qsizetype SongMessageHeader = 12;

enum class SongRequest : quint8 {
    Hello = 0,
    Tags = 1,    // TagReader, every part
    Check = 2,   // GStreamer's own parsing, up to the first decoded sample
    Measure = 3, // measureLoudness
};

enum class SongOutcome : quint8 {
    Done = 0,
    Refused = 1,    // GStreamer said cleanly it cannot play it; the player says why
    OverBudget = 2, // more to read than a song may ask for
};

struct SongMessage
{
    SongRequest kind = SongRequest::Hello;
    quint32 serial = 0;
    QByteArray body;
    int fd = -1; // passed along; received: the receiver's to close
};

// Sends message (and its descriptor, when it has one) whole; false when the
// other side is gone.
bool sendSongMessage(int socket, const SongMessage &message);

enum class ReceiveResult { Received, Closed, TimedOut, Broken };
// Reads one message of at most maxBody bytes of body, waiting no later than
// deadline (none: for as long as it takes). Broken: not a message of this
// protocol; the caller closes the socket.
ReceiveResult receiveSongMessage(int socket, quint32 maxBody, SongMessage *message,
                                 std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

QByteArray encodeTags(const SongTags &tags);
// None when bytes are not what encodeTags makes.
std::optional<SongTags> decodeTags(const QByteArray &bytes);
QByteArray encodeGain(const MeasuredGain &gain);
std::optional<MeasuredGain> decodeGain(const QByteArray &bytes);
