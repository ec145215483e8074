// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/streamfailure.h"

#include <QCoreApplication>

// Maps each failure to a translated phrase without a final full stop, ready to follow the
// station's name. The status is used for HttpStatus alone, and the redirect limit comes from the
// shared constant. Numbers are put in after translation, so the text looked up stays the same
// whatever the number.
QString streamFailureText(StreamFailure failure, int httpStatus)
{
    switch (failure) {
    case StreamFailure::NoAnswer:
        return QCoreApplication::translate("StreamFailure", "the station does not answer");
    case StreamFailure::UnknownHost:
        return QCoreApplication::translate("StreamFailure", "no server of that name is known");
    case StreamFailure::Refused:
        return QCoreApplication::translate("StreamFailure", "the station refuses the connection");
    case StreamFailure::HttpStatus:
        // The status picks the wording: 404 and 410 say the station is missing, 401, 403 and 407
        // that access is refused, and others, such as 503, fall to the general error. The number
        // is shown in all three.
        if (httpStatus == 404 || httpStatus == 410)
            return QCoreApplication::translate("StreamFailure", "the station is not there (HTTP %1)").arg(httpStatus);
        if (httpStatus == 401 || httpStatus == 403 || httpStatus == 407)
            return QCoreApplication::translate("StreamFailure", "the station refuses access (HTTP %1)").arg(httpStatus);
        return QCoreApplication::translate("StreamFailure", "the station answers with an error (HTTP %1)")
            .arg(httpStatus);
    case StreamFailure::TooManyRedirects:
        return QCoreApplication::translate("StreamFailure", "the station redirects more than %1 times")
            .arg(StreamRedirectLimit);
    case StreamFailure::BadRedirect:
        return QCoreApplication::translate("StreamFailure", "the station redirects to an address that is not http or https");
    case StreamFailure::BadCertificate:
        return QCoreApplication::translate("StreamFailure", "the station's certificate is not valid");
    case StreamFailure::SecureConnection:
        return QCoreApplication::translate("StreamFailure",
                                           "the secure connection to the station fails (its certificate may not be valid)");
    case StreamFailure::BadAnswer:
        return QCoreApplication::translate("StreamFailure", "the station's answer cannot be read");
    case StreamFailure::NoSound:
        return QCoreApplication::translate("StreamFailure", "the station sends nothing the player can play");
    case StreamFailure::GaveUp:
        return QCoreApplication::translate("StreamFailure", "the station did not come back");
    }
    // Reached only by a value that is none of the enumerators; the switch has no default, so
    // compilers can warn when a new one is not handled.
    return {};
}
