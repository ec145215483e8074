// SPDX-License-Identifier: GPL-3.0-or-later
// A stream's source as playbin makes it, set up for the player: these run
// on GStreamer's threads, never on the main thread (the thread model is
// written in gstsongpipeline.h).
#include "playback/gstsongpipeline.h"

#include <cstring>

namespace {

// Seconds a read may wait on a station before the source gives up: a
// station that stops sending is a break, tried again by the engine.
constexpr guint StreamReadTimeoutS = 15;

} // namespace

void GstSongPipeline::onSourceSetup(GstElement *, GstElement *source, gpointer self)
{
    GstElementFactory *factory = gst_element_get_factory(source);
    if (!factory || std::strcmp(GST_OBJECT_NAME(factory), "souphttpsrc") != 0)
        return;
    // Redirects are followed by the engine, which counts them and keeps to
    // http and https; a break is the engine's to retry, with back-off and a
    // state the user sees, so the source retries nothing itself.
    g_object_set(source, "automatic-redirect", FALSE, "retries", 0, "iradio-mode", TRUE, "ssl-strict", TRUE,
                 "timeout", StreamReadTimeoutS, nullptr);
    // GStreamer 1.22's source refuses such a certificate without a word; a later one asks.
    if (g_signal_lookup("accept-certificate", G_OBJECT_TYPE(source)) != 0)
        g_signal_connect(source, "accept-certificate", G_CALLBACK(&GstSongPipeline::onAcceptCertificate), self);
}

gboolean GstSongPipeline::onAcceptCertificate(GstElement *source, GObject *, guint errors, gpointer)
{
    // Asked only for a certificate that did not check: it is never taken.
    GstStructure *s = gst_structure_new(CertificateRefusedMessage, "errors", G_TYPE_UINT, guint(errors), nullptr);
    gst_element_post_message(source, gst_message_new_application(GST_OBJECT(source), s));
    return FALSE;
}
