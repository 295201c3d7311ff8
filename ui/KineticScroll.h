#pragma once

class QWidget;

/// Touch scrolling of a view that a finger drags and flicks: no overshoot at the bounds
/// (unless kept at the top and bottom), and the feel given by these scroller properties
/// (negative: the scroller's own default).
struct TKineticScroll {
    double PressDelaySec = 0;          ///< how long a resting finger waits before it presses
    double DragStartMetres = 0;        ///< how far a finger moves before it drags
    double AxisLock = 1.0;             ///< axis lock threshold
    double DragResistance = -1;        ///< overshoot drag resistance factor
    double OvershootDragDistance = -1; ///< overshoot drag distance factor
    double MaxVelocity = -1;
    double ClickThroughVelocity = -1;  ///< maximum click-through velocity
    bool VerticalOvershoot = false;    ///< true: the scroller's own overshoot at the top and bottom

    /// Grabs the touch gesture on the scroll area and sets the properties of its scroller.
    void Apply(QWidget *Target) const;
};
