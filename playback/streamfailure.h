// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why a stream cannot be played, in words for the user: the reason part of
// "Cannot play radio.example: ...".
enum class StreamFailure {
    NoAnswer,         // nothing came within the time a station has to answer
    UnknownHost,      // its host name does not resolve
    Refused,          // the host would not take the connection
    HttpStatus,       // it answered 4xx or 5xx
    TooManyRedirects, // more than StreamRedirectLimit
    BadRedirect,      // a redirect to something that is not http or https
    BadCertificate,   // https whose certificate does not check
    SecureConnection, // https that got a connection and no answer: its certificate, most likely
    BadAnswer,        // http that got a connection and an answer that is no HTTP (an endless header, ...)
    NoSound,          // it sent what holds no sound the player can play
    GaveUp,           // it broke and did not come back
};

// How many redirects a stream may follow before it fails.
constexpr int StreamRedirectLimit = 5;

QString streamFailureText(StreamFailure failure, int httpStatus = 0);
