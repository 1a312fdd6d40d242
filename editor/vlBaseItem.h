#pragma once

class QGraphicsItem;

// The part every editor item shares: its own scale factors and quarter-turn
// angle, from which its item transform is rebuilt (turned and scaled about its
// own centre). The photo and every overlay derive from it as a second base.
class vlBaseItem
{
public:
    explicit vlBaseItem(QGraphicsItem *self);
    virtual ~vlBaseItem() = default;

    // Turns the item to `angle` degrees (kept in -359..359) about its centre.
    virtual void setItemAngle(int angle);
    virtual int itemAngle() const { return m_angle; }
    // Scales the item about its centre; the transform is rebuilt from the stored angle.
    virtual void setItemScale(double sx, double sy);
    virtual double itemScaleX() const { return m_scaleX; }
    virtual double itemScaleY() const { return m_scaleY; }

    // An overlay's size relative to the photo when it was placed: what the
    // editor's size box calls 100 %.
    double placedScale() const { return m_placedScale; }
    void setPlacedScale(double scale) { m_placedScale = scale; }

    // The stacking order shared by every item of every editor: each new item
    // lies above all earlier ones.
    static int nextZ();

private:
    QGraphicsItem *m_self;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    int m_angle = 0;
    double m_placedScale = 1.0;
};

// The vlBaseItem part of a scene item, or null for items of other kinds.
vlBaseItem *asBaseItem(QGraphicsItem *item);
